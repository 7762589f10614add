// SPDX-License-Identifier: GPL-2.0-or-later
// A power cut at any moment of an installation, a second installation, a
// restore and a removal loses no original: each state the cut may leave (see
// testing/power_cut.h), after every change the programs make, keeps every
// original of the game whole in place or whole in BACK_KES where restkes.bat
// brings it back, and a record of added files that tells the truth about
// the tree. The real kest-restore is run on a sample of those states.
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <functional>

#include "host/record/record_file.h"
#include "testing/power_cut.h"
#include "testing/restore_fixture.h"
#include "tools/restore/script_reader.h"

namespace {

using power_cut::Change;
using power_cut::Content;
using power_cut::Disk;
using power_cut::State;

// More per crash point finds nothing new; fewer leaves the sample thin.
constexpr uint32_t SAMPLED_CHOICES = 24;
constexpr uint32_t RESTORED_STATES = 24;
// A planted fault shows within this many changes of where it is planted.
constexpr size_t PLANTED_REACH = 100;

std::string upper(std::string text) {
    for (char& ch : text) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return text;
}

// What the checks know of the world: paths below its top directory.
struct Game {
    std::string dir = "c/KEST";
    std::string host_dir;                      // as the record names it
    std::string record;                        // the record's path
    std::map<std::string, Content> originals;  // the game's files before the first installation
    std::set<std::string> original_dirs;
    std::set<std::string> original_names;  // of both below the game's directory, "DATA\\X.DAT" in upper case
};

// A name of a directory's as the file layer finds it: the exact name first,
// else one that differs only in case.
int64_t child_any_case(const State& state, uint32_t dir, const std::string& name, std::string* found) {
    const auto& names = state.names_of(dir);
    const auto exact = names.find(name);
    if (exact != names.end()) {
        *found = name;
        return exact->second;
    }
    for (const auto& [listed, node] : names) {
        if (upper(listed) == upper(name)) {
            *found = listed;
            return node;
        }
    }
    return -1;
}

// The node of a path below the top in any case, and the path as found.
int64_t find_any_case(const State& state, const std::string& relative, std::string* as_found = nullptr) {
    int64_t at = 0;
    std::string path;
    size_t from = 0;
    while (from < relative.size()) {
        size_t slash = relative.find('/', from);
        if (slash == std::string::npos) slash = relative.size();
        if (!state.is_directory(static_cast<uint32_t>(at))) return -1;
        std::string found;
        at = child_any_case(state, static_cast<uint32_t>(at), relative.substr(from, slash - from), &found);
        if (at < 0) return -1;
        path += (path.empty() ? "" : "/") + found;
        from = slash + 1;
    }
    if (as_found != nullptr) *as_found = path;
    return at;
}

// "C:\KEST\DATA" as a path below the top: drive C: is its c/.
bool drive_path(const std::string& dos, std::string* relative) {
    if (dos.size() < 3 || std::toupper(static_cast<unsigned char>(dos[0])) != 'C' || dos[1] != ':' ||
        dos[2] != '\\')
        return false;
    *relative = "c/" + dos.substr(3);
    for (char& ch : *relative)
        if (ch == '\\') ch = '/';
    while (!relative->empty() && relative->back() == '/') relative->pop_back();
    return true;
}

struct Copy {
    std::string target;  // upper case, as found or as written
    Content source;
};

// The copies restkes.bat makes in this state, in its order, as DOS's COPY
// makes them: a wildcard or a directory as the source copies each file it
// matches, into the target when that is a directory.
std::vector<Copy> script_copies(const State& state, const Game& game) {
    std::vector<Copy> out;
    const int64_t script = find_any_case(state, game.dir + "/restkes.bat");
    if (script < 0 || state.is_directory(static_cast<uint32_t>(script))) return out;
    const Content text = state.content_of(static_cast<uint32_t>(script));
    for (const CopyLine& line : read_restore_script(*text).copies) {
        std::string from;
        std::string to;
        if (!drive_path(line.source, &from) || !drive_path(line.target, &to)) continue;
        const std::string name = power_cut::last_name(from);
        std::string pattern = has_wildcard(name) ? name : "";
        std::string directory = pattern.empty() ? from : power_cut::parent_path(from);
        const int64_t source = find_any_case(state, directory, &directory);
        if (source < 0) continue;
        std::vector<std::pair<std::string, uint32_t>> files;
        if (!state.is_directory(static_cast<uint32_t>(source))) {
            files.emplace_back(power_cut::last_name(directory), static_cast<uint32_t>(source));
        } else {
            if (pattern.empty()) pattern = "*.*";
            for (const auto& [listed, node] : state.names_of(static_cast<uint32_t>(source)))
                if (!state.is_directory(node) && dos_wildcard_match(pattern, listed))
                    files.emplace_back(listed, node);
        }
        std::string target_found;
        const int64_t target = find_any_case(state, to, &target_found);
        const bool into = target >= 0 && state.is_directory(static_cast<uint32_t>(target));
        for (const auto& [listed, node] : files)
            out.push_back({upper(into          ? target_found + "/" + listed
                                 : target >= 0 ? target_found
                                               : to),
                           state.content_of(node)});
    }
    return out;
}

bool same(const Content& a, const Content& b) { return a == b || *a == *b; }

// What is wrong with a state; empty when nothing is.
std::vector<std::string> problems_in(const State& state, const Game& game) {
    std::vector<std::string> problems;
    const std::vector<Copy> copies = script_copies(state, game);
    const std::string backups = game.dir + "/BACK_KES";
    const int64_t backup_dir = find_any_case(state, backups);
    for (const auto& [path, original] : game.originals) {
        const int64_t node = find_any_case(state, path);
        const bool whole = node >= 0 && !state.is_directory(static_cast<uint32_t>(node)) &&
                           same(state.content_of(static_cast<uint32_t>(node)), original);
        const Copy* last = nullptr;
        for (const Copy& copy : copies)
            if (copy.target == upper(path)) last = &copy;
        if (whole && last != nullptr && !same(last->source, original))
            problems.push_back(path + " is whole, but restkes.bat would copy other bytes over it");
        if (whole || (last != nullptr && same(last->source, original))) continue;
        bool kept = false;
        if (backup_dir >= 0 && state.is_directory(static_cast<uint32_t>(backup_dir)))
            for (const auto& [listed, copy] : state.names_of(static_cast<uint32_t>(backup_dir)))
                kept = kept || (!state.is_directory(copy) && same(state.content_of(copy), original));
        problems.push_back(
            kept ? path + " is not whole; BACK_KES holds it whole, but restkes.bat does not bring it back"
                 : path + " is lost: not whole in place, and no whole copy in BACK_KES");
    }

    // The record: every file the installation changed or added is named by
    // it, as what it is; nothing the game had is named as added.
    Record record;
    bool have_record = false;
    // An empty record is none: the power took its first line, and the
    // programs read it so.
    const int64_t kept_record = state.find(game.record);
    if (kept_record >= 0 && !state.content_of(static_cast<uint32_t>(kept_record))->empty()) {
        std::string problem;
        have_record = parse_record(*state.content_of(static_cast<uint32_t>(kept_record)), &record, &problem);
        if (!have_record) {
            problems.push_back("the record is damaged: " + problem);
            record = {};
        }
        if (have_record && record.dir != game.host_dir) problems.push_back("the record names " + record.dir);
    }
    std::map<std::string, bool> named;
    for (const auto& [name, added] : record.added) named[upper(name)] = added;
    std::vector<std::pair<std::string, uint32_t>> work;
    const int64_t top = find_any_case(state, game.dir);
    if (top >= 0) work.emplace_back("", static_cast<uint32_t>(top));
    while (!work.empty()) {
        const auto [below, dir] = work.back();
        work.pop_back();
        for (const auto& [listed, node] : state.names_of(dir)) {
            const std::string name = below.empty() ? listed : below + "\\" + listed;
            const std::string upper_name = upper(name);
            if (upper_name == "RESTKES.BAT" || upper_name == "NEW-RESTKES.BAT" ||
                upper_name.ends_with(".KEST-RESTORE"))
                continue;
            std::string path = game.dir + "/" + name;
            for (char& ch : path)
                if (ch == '\\') ch = '/';
            const bool directory = state.is_directory(node);
            if (directory && upper_name != "BACK_KES") work.emplace_back(name, node);
            const auto original = game.originals.find(path);
            const bool is_original = directory ? game.original_dirs.contains(path)
                                               : original != game.originals.end();
            if (is_original && (directory || same(state.content_of(node), original->second))) continue;
            const auto said = named.find(upper_name);
            if (said == named.end())
                problems.push_back(name + (is_original ? " is changed" : " is added") +
                                   ", and the record does not say so");
            else if (said->second != !is_original)
                problems.push_back(name + ": the record says it " +
                                   (said->second ? "was added" : "was there before"));
        }
    }
    for (const auto& [name, added] : named)
        if (added && game.original_names.contains(name))
            problems.push_back("the record says the game's " + name + " was added");
    return problems;
}

// The tree below `relative` as the disk holds it now, in the form of snapshot().
Tree tree_now(const Disk& disk, const std::string& relative) {
    Tree tree;
    const int64_t top = power_cut::node_now(disk, disk.root + "/" + relative);
    if (top < 0) return tree;
    std::vector<std::pair<std::string, uint32_t>> work = {{"", static_cast<uint32_t>(top)}};
    while (!work.empty()) {
        const auto [below, id] = work.back();
        work.pop_back();
        for (const auto& [name, child] : disk.nodes[id].names_now) {
            const std::string path = below.empty() ? name : below + "/" + name;
            if (disk.nodes[child].directory) {
                tree[path] = std::nullopt;
                work.emplace_back(path, child);
            } else {
                tree[path] = disk.nodes[child].now;
            }
        }
    }
    return tree;
}

// The install log keeps what a run said, which no state depends on: it is
// not recorded.
Tree without_install_logs(Tree tree) {
    std::erase_if(tree, [](const auto& entry) { return entry.first.starts_with("kest-install/install.log"); });
    return tree;
}

class PowerCut : public RestoreTest {
protected:
    fs::path log() const { return dir / "operations.log"; }
    std::string logging() const { return "KEST_TEST_OPERATION_LOG=" + quoted(log().string()); }

    RunResult batch(const std::string& tag) {
        extra_env = "KEST_HOST=batch " + logging();
        RunResult r = run("", {}, tag);
        extra_env.clear();
        return r;
    }

    std::vector<Change> changes() const {
        std::vector<Change> out;
        std::string problem;
        EXPECT_TRUE(power_cut::read_log(log(), &out, &problem)) << problem;
        return out;
    }

    // The game as the disk loaded before the runs holds it; `record` is
    // where its record was kept.
    Game game_of(const Disk& disk, const fs::path& record) const {
        Game game;
        game.host_dir = fs::canonical(kest()).string();
        game.record = fs::relative(record, dir).string();
        const int64_t top = power_cut::node_now(disk, disk.root + "/" + game.dir);
        std::vector<std::pair<std::string, uint32_t>> work = {{game.dir, static_cast<uint32_t>(top)}};
        while (!work.empty()) {
            const auto [path, id] = work.back();
            work.pop_back();
            for (const auto& [name, child] : disk.nodes[id].names_synced) {
                if (disk.nodes[child].directory) {
                    game.original_dirs.insert(path + "/" + name);
                    work.emplace_back(path + "/" + name, child);
                } else {
                    game.originals[path + "/" + name] = disk.nodes[child].synced;
                }
                std::string dos = (path + "/" + name).substr(game.dir.size() + 1);
                for (char& ch : dos)
                    if (ch == '/') ch = '\\';
                game.original_names.insert(upper(dos));
            }
        }
        return game;
    }
};

struct Sweep {
    uint64_t points = 0;
    uint64_t states = 0;
    std::vector<std::string> problems;  // the first few, with where they were found
    std::set<std::string> kinds;        // what was found, the first of each failing state
    uint64_t failing_states = 0;
};

std::string described(const std::vector<Change>& changes, size_t done) {
    if (done == 0) return "before the first change";
    const Change& last = changes[done - 1];
    static const char* const NAMES[] = {"create", "truncate", "write",  "fsync", "dirsync",
                                        "mkdir",  "rename",   "remove", "rmdir"};
    return "after change " + std::to_string(done) + " (" + NAMES[last.kind] + " " + last.path +
           (last.other.empty() ? "" : " -> " + last.other) + ")";
}

// Every crash point of `changes` from a disk loaded before them, with
// `sampled` random choices at each. `point` sees the disk after each change,
// `visit` every state that passed (its index among the point's `count`).
Sweep sweep(Disk& disk, const std::vector<Change>& changes, const Game& game, uint32_t sampled,
            const std::function<void(size_t done)>& point,
            const std::function<void(size_t done, const State&, size_t index, size_t count)>& visit,
            size_t first = 0, size_t last = SIZE_MAX) {
    Sweep result;
    std::mt19937 random(1);
    for (size_t done = 0; done <= changes.size(); ++done) {
        if (done > 0) {
            std::string problem;
            if (!power_cut::apply(disk, changes[done - 1], &problem)) {
                result.problems.push_back("the log cannot be replayed " + described(changes, done) + ": " +
                                          problem);
                return result;
            }
        }
        if (done < first || done > last) continue;
        ++result.points;
        point(done);
        const std::vector<power_cut::Choice> choices = power_cut::choices_of(disk, random, sampled);
        for (size_t index = 0; index < choices.size(); ++index) {
            const State state = power_cut::state_of(disk, choices[index]);
            ++result.states;
            const std::vector<std::string> found = problems_in(state, game);
            if (found.empty()) {
                visit(done, state, index, choices.size());
                continue;
            }
            ++result.failing_states;
            result.kinds.insert(found[0]);
            if (result.problems.size() < 8) result.problems.push_back(described(changes, done) + ": " + found[0]);
        }
    }
    return result;
}

std::string listed(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& line : lines) out += line + "\n";
    return out;
}

TEST_F(PowerCut, EveryStateAPowerCutCanLeaveKeepsTheOriginals) {
    const auto began = std::chrono::steady_clock::now();
    Disk disk = power_cut::load_disk(dir);
    // The runs, and where each ended in the log, with the tree it left.
    std::vector<std::pair<size_t, Tree>> ends;
    const auto ended = [&] {
        Tree left = snapshot(c);
        Tree state_left = without_install_logs(snapshot(state()));
        for (auto& [name, content] : state_left) left["state/" + name] = std::move(content);
        ends.emplace_back(changes().size(), std::move(left));
    };
    ASSERT_EQ(0, batch("install").status);
    ended();
    ASSERT_EQ(1u, records().size());
    const fs::path record = records().front();
    ASSERT_EQ(0, batch("again").status);
    ended();
    ASSERT_EQ(0, restore({}, logging(), "restore").status);
    ended();
    const ToolRun removal = restore({"--remove-added"}, logging(), "remove");
    ASSERT_EQ(0, removal.status) << removal.out << removal.err;
    ended();
    ASSERT_EQ("", tree_difference(pristine(), snapshot(c)));
    const std::vector<Change> log = changes();
    const Game game = game_of(disk, record);

    // The real kest-restore on states spread over the whole log: at each
    // chosen point the first state where some original is not whole in
    // place, else the point's last.
    std::mt19937 pick(2);
    std::set<size_t> restore_points;
    while (restore_points.size() < RESTORED_STATES)
        restore_points.insert(std::uniform_int_distribution<size_t>(1, log.size())(pick));
    bool restored_here = false;
    uint64_t restored = 0;
    uint64_t needed = 0;  // of them where some original was not whole in place
    std::chrono::steady_clock::duration restoring{};
    const auto swept = std::chrono::steady_clock::now();
    std::string restore_problems;
    size_t ends_compared = 0;
    std::string replay_problems;
    const Sweep result = sweep(
        disk, log, game, SAMPLED_CHOICES,
        [&](size_t done) {
            restored_here = false;
            // The recording is whole: replayed, it leaves what each run left.
            for (const auto& [at, left] : ends) {
                if (at != done) continue;
                ++ends_compared;
                Tree now = tree_now(disk, "c");
                for (auto& [name, content] : without_install_logs(tree_now(disk, "state")))
                    now["state/" + name] = std::move(content);
                const std::string difference = tree_difference(left, now);
                if (!difference.empty()) replay_problems += described(log, done) + ":" + difference + "\n";
            }
        },
        [&](size_t done, const State& state, size_t index, size_t count) {
            if (restored_here || !restore_points.contains(done)) return;
            bool needs_restore = false;
            for (const auto& [path, original] : game.originals) {
                const int64_t node = find_any_case(state, path);
                needs_restore = needs_restore || node < 0 ||
                                !same(state.content_of(static_cast<uint32_t>(node)), original);
            }
            if (!needs_restore && index + 1 < count) return;
            restored_here = true;
            needed += needs_restore;
            const auto begun = std::chrono::steady_clock::now();
            write_state(state, "c", c);
            write_state(state, "state", this->state());
            const ToolRun back = restore({}, "", "sample");
            ++restored;
            restoring += std::chrono::steady_clock::now() - begun;
            const std::string differ = originals_differ();
            if (!differ.empty())
                restore_problems += described(log, done) + ": kest-restore left" + differ + " not whole (status " +
                                    std::to_string(back.status) + ": " + back.err + ")\n";
        });
    const auto now = std::chrono::steady_clock::now();
    std::printf(
        "power cut: %zu changes, %llu crash points, %llu states checked, %llu of them written out for kest-restore "
        "(%llu with an original not whole in place); %.1f s: the runs %.1f s, writing out and restoring %.1f s\n",
        log.size(), static_cast<unsigned long long>(result.points), static_cast<unsigned long long>(result.states),
        static_cast<unsigned long long>(restored), static_cast<unsigned long long>(needed),
        std::chrono::duration<double>(now - began).count(), std::chrono::duration<double>(swept - began).count(),
        std::chrono::duration<double>(restoring).count());
    EXPECT_EQ(0u, result.failing_states) << listed(result.problems);
    EXPECT_TRUE(result.problems.empty()) << listed(result.problems);
    EXPECT_EQ(ends.size(), ends_compared);
    EXPECT_EQ("", replay_problems);
    EXPECT_EQ(RESTORED_STATES, restored);
    EXPECT_GT(needed, 0u);
    EXPECT_EQ("", restore_problems);
}

// A log with one fault planted, as though the programs had it.
struct Planted {
    const char* fault;
    // Changes the log; false when it lacks what the fault needs. `at` is
    // where the fault begins to matter.
    std::function<bool(std::vector<Change>*, size_t* at)> plant;
    const char* found;  // what one of the problems found says
};

// The first change from `from` on that `is` picks, or SIZE_MAX.
size_t index_of(const std::vector<Change>& log, const std::function<bool(const Change&)>& is, size_t from = 0) {
    for (size_t i = from; i < log.size(); ++i)
        if (is(log[i])) return i;
    return SIZE_MAX;
}

bool ends_in(const std::string& path, const std::string& tail) { return path.ends_with(tail); }

// The rename that puts the first original's copy in place in BACK_KES.
size_t first_copy(const std::vector<Change>& log) {
    return index_of(log, [](const Change& c) {
        return c.kind == LOGGED_RENAME && ends_in(c.other, "/BACK_KES/RECONFIG.EXE");
    });
}

// Drops the directory sync that follows change `after`.
bool drop_sync_after(std::vector<Change>* log, size_t after, size_t* at) {
    if (after + 1 >= log->size() || (*log)[after + 1].kind != LOGGED_DIRSYNC) return false;
    log->erase(log->begin() + static_cast<std::ptrdiff_t>(after + 1));
    *at = after;
    return true;
}

TEST_F(PowerCut, APlantedOrderingFaultIsFound) {
    Disk before = power_cut::load_disk(dir);
    ASSERT_EQ(0, batch("install").status);
    ASSERT_EQ(1u, records().size());
    const fs::path record = records().front();
    const size_t installed = changes().size();
    const ToolRun removal = restore({"--remove-added"}, logging(), "remove");
    ASSERT_EQ(0, removal.status) << removal.out << removal.err;
    const std::vector<Change> log = changes();
    const Game game = game_of(before, record);
    const Planted cases[] = {
        {"the copy's rename into BACK_KES not synced",
         [](std::vector<Change>* changed, size_t* at) {
             return drop_sync_after(changed, first_copy(*changed), at);
         },
         "c/KEST/RECONFIG.EXE is "},
        {"the script that names the copy renamed into place, not synced",
         [](std::vector<Change>* changed, size_t* at) {
             const size_t script = index_of(
                 *changed,
                 [](const Change& c) { return c.kind == LOGGED_RENAME && ends_in(c.other, "/restkes.bat"); },
                 first_copy(*changed));
             return script != SIZE_MAX && drop_sync_after(changed, script, at);
         },
         "c/KEST/RECONFIG.EXE is "},
        {"the copy's data synced after its rename, once the original is replaced",
         [](std::vector<Change>* changed, size_t* at) {
             const size_t copy = first_copy(*changed);
             const size_t replaced = index_of(
                 *changed,
                 [](const Change& c) { return c.kind == LOGGED_FSYNC && ends_in(c.path, "/KEST/RECONFIG.EXE"); },
                 copy);
             // The copy's own sync, the last before its rename.
             size_t own = copy;
             while (own > 0 &&
                    !((*changed)[own].kind == LOGGED_FSYNC && (*changed)[own].path == (*changed)[copy].path))
                 --own;
             if (own == 0 || replaced == SIZE_MAX) return false;
             Change synced = (*changed)[own];
             synced.path = (*changed)[copy].other;
             changed->insert(changed->begin() + static_cast<std::ptrdiff_t>(replaced + 1), synced);
             changed->erase(changed->begin() + static_cast<std::ptrdiff_t>(own));
             *at = own;
             return true;
         },
         "RECONFIG.EXE is lost: not whole in place, and no whole copy in BACK_KES"},
        {"the record's first lines synced after the first original is replaced",
         [&](std::vector<Change>* changed, size_t* at) {
             const std::string name = "/" + record.filename().string();
             const size_t first = index_of(*changed, [&](const Change& c) {
                 return c.kind == LOGGED_FSYNC && ends_in(c.path, name);
             });
             const size_t replaced = index_of(*changed, [](const Change& c) {
                 return c.kind == LOGGED_FSYNC && ends_in(c.path, "/KEST/RECONFIG.EXE");
             });
             if (first == SIZE_MAX || replaced == SIZE_MAX || replaced < first) return false;
             const Change synced = (*changed)[first];
             changed->insert(changed->begin() + static_cast<std::ptrdiff_t>(replaced + 1), synced);
             changed->erase(changed->begin() + static_cast<std::ptrdiff_t>(first));
             *at = first;
             return true;
         },
         "is added, and the record does not say so"},
        {"kest-restore syncing no directory",
         [&](std::vector<Change>* changed, size_t* at) {
             const size_t size = changed->size();
             std::erase_if(*changed, [&](const Change& c) {
                 return c.kind == LOGGED_DIRSYNC && &c >= changed->data() + installed;
             });
             // It matters once the copies go.
             *at = index_of(*changed, [](const Change& c) {
                 return c.kind == LOGGED_REMOVE && c.path.find("/BACK_KES/") != std::string::npos;
             });
             return changed->size() < size && *at != SIZE_MAX;
         },
         "is lost: not whole in place, and no whole copy in BACK_KES"},
    };
    for (const Planted& k : cases) {
        SCOPED_TRACE(k.fault);
        std::vector<Change> planted = log;
        size_t at = 0;
        ASSERT_TRUE(k.plant(&planted, &at));
        Disk disk = before;
        const Sweep result = sweep(
            disk, planted, game, SAMPLED_CHOICES, [](size_t) {}, [](size_t, const State&, size_t, size_t) {}, at,
            at + PLANTED_REACH);
        std::printf("%s: %llu of %llu states fail; first: %s\n", k.fault,
                    static_cast<unsigned long long>(result.failing_states),
                    static_cast<unsigned long long>(result.states),
                    result.problems.empty() ? "none" : result.problems[0].c_str());
        EXPECT_GT(result.failing_states, 0u);
        EXPECT_TRUE(std::any_of(result.kinds.begin(), result.kinds.end(), [&](const std::string& kind) {
            return kind.find(k.found) != std::string::npos;
        })) << listed(result.problems);
    }
}

}  // namespace
