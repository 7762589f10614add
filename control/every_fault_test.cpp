// SPDX-License-Identifier: GPL-2.0-or-later
// A complete installation with backups, run again and again with exactly one
// file operation failing, and cut off by kill -9 at random moments: whatever
// happens, no original of the game is lost, the restore script brings back
// every one that was replaced, and what was installed is whole.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <random>
#include <thread>
#include <tuple>

#include "control/installer_main.h"
#include "testing/installer_run_fixture.h"
#include "engine/manifest.h"
#include "host/frontend_choice.h"
#include "host/files/faults.h"
#include "host/record/record_file.h"

namespace {

struct Kind {
    const char* op;
    std::vector<const char*> errors;
};

// Every operation of the fault plan, with the failures a disk really gives it.
// clang-format off
const Kind KINDS[] = {
    {"stat", {"EIO"}},  {"open", {"EIO"}},  {"create", {"EIO", "EROFS"}}, {"read", {"EIO"}},
    {"write", {"EIO", "ENOSPC"}}, {"seek", {"EIO"}}, {"close", {"EIO"}}, {"mkdir", {"EIO"}},
    {"chdir", {"EIO"}}, {"statfs", {"EIO"}}, {"rename", {"EIO"}}, {"flush", {"EIO", "ENOSPC"}},
    {"remove", {"EIO"}},
};
// clang-format on
constexpr size_t KIND_COUNT = std::size(KINDS);

// At most this many indices of each operation and failure are run: the first,
// the last and evenly spread between them. KEST_FAULT_SAMPLES=N sets another
// number, 0 every index (a long run, not for every build).
#if defined(__SANITIZE_ADDRESS__)
constexpr uint32_t SAMPLES_PER_FAILURE = 24;  // each run is several times slower
#else
constexpr uint32_t SAMPLES_PER_FAILURE = 64;
#endif

uint32_t samples_per_failure() {
    const char* set = std::getenv("KEST_FAULT_SAMPLES");
    if (set == nullptr || *set == '\0') return SAMPLES_PER_FAILURE;
    const long n = std::strtol(set, nullptr, 10);
    return n <= 0 ? UINT32_MAX : n == 1 ? 2u : uint32_t(n);  // first and last at least
}
constexpr uint32_t KILL_RUNS = 30;
constexpr uint32_t KILL_SEED = 14;
// With a second run in the folder each fault costs more: these many of the
// sampled faults, picked by the seed, run that way.
constexpr uint32_t TWO_RUN_FAULTS = 96;
constexpr uint32_t TWO_RUN_SEED = 22;

// Whole files in one read: the checks read megabytes per run, and the
// character-wise reader is slow in a sanitizer build.
Bytes slurp(const fs::path& path) {
    Bytes bytes;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return bytes;
    std::error_code ec;
    bytes.resize(size_t(fs::file_size(path, ec)));
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), f));
    std::fclose(f);  // NOLINT(cert-err33-c): read only, nothing to lose
    return bytes;
}
std::string slurp_text(const fs::path& path) {
    const Bytes b = slurp(path);
    return {b.begin(), b.end()};
}

const std::string OPENING = "key ENTER\nuntil STATE_PATH_ENTRY\nwait 1\nkey ENTER\n";
const std::string COMPLETE_RUN = OPENING + "until STATE_FINISHED\nwait 1\nkey ESC\n";

fs::path scratch_root() {
    std::error_code ec;
    // A memory file system: the installer flushes every file it writes.
    if (fs::is_directory("/dev/shm", ec) && access("/dev/shm", W_OK) == 0) return "/dev/shm";
    return fs::temp_directory_path();
}

struct Process {
    int status = -1;      // exit status, or 128 + signal
    bool killed = false;  // ended by our kill -9
    std::chrono::steady_clock::time_point ended{};
};

// Asked every millisecond or two while the installer runs: true kills it.
using Watch = std::function<bool()>;

// Starts kest-install in `start` with exactly these settings (plus the
// sanitizers' own) and waits for it; once `watch` says so, it is killed.
Process run_process(const fs::path& start, const std::vector<std::string>& settings, const fs::path& out,
                    const Watch& watch = nullptr) {
    std::vector<std::string> env = settings;
    for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS", "PATH"})
        if (const char* v = std::getenv(name)) env.push_back(std::string(name) + "=" + v);
    std::vector<char*> envp;
    envp.reserve(env.size() + 1);
    for (std::string& s : env) envp.push_back(s.data());
    envp.push_back(nullptr);
    std::string bin = KEST_INSTALL_BIN;
    char* argv[] = {bin.data(), nullptr};
    const std::string start_dir = start.string(), out_file = out.string();

    const pid_t pid = fork();
    if (pid == 0) {
        const int fd = open(out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0 || chdir(start_dir.c_str()) != 0) _exit(120);
        dup2(fd, 1);
        dup2(fd, 2);
        execve(argv[0], argv, envp.data());
        _exit(121);
    }
    Process p;
    if (pid < 0) return p;
    int raw = 0;
    if (watch) {
        while (waitpid(pid, &raw, WNOHANG) == 0) {
            if (watch()) {
                p.killed = kill(pid, SIGKILL) == 0;
                break;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(1500));
        }
    }
    if (!watch || p.killed) waitpid(pid, &raw, 0);
    p.ended = std::chrono::steady_clock::now();
    p.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    if (WIFEXITED(raw)) p.killed = false;  // it had ended before the signal
    return p;
}

// ---- the restore script, carried out as DOS's COPY would

bool iequal(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return std::tolower(x) == std::tolower(y); });
}

std::vector<std::string> split(const std::string& text, char by) {
    std::vector<std::string> parts;
    std::string part;
    for (char ch : text) {
        if (ch == by) {
            if (!part.empty()) parts.push_back(part);
            part.clear();
        } else {
            part += ch;
        }
    }
    if (!part.empty()) parts.push_back(part);
    return parts;
}

// A C: path on the host, each component found without regard to case; a
// missing last component stays as written. Empty when a directory is missing.
std::optional<fs::path> on_host(const fs::path& drive_c, const std::string& dos) {
    if (dos.size() < 2 || std::toupper(dos[0]) != 'C' || dos[1] != ':') return std::nullopt;
    fs::path at = drive_c;
    const std::vector<std::string> parts = split(dos.substr(2), '\\');
    for (size_t i = 0; i < parts.size(); ++i) {
        const auto found = find_nocase(at, trim_right(parts[i]));
        if (found) {
            at = *found;
        } else if (i + 1 == parts.size()) {
            at /= trim_right(parts[i]);
        } else {
            return std::nullopt;
        }
    }
    return at;
}

bool wildcard_match(const std::string& pattern, const std::string& name) {
    if (pattern.starts_with("*")) {
        const std::string tail = pattern.substr(1);
        return name.size() >= tail.size() && iequal(name.substr(name.size() - tail.size()), tail);
    }
    return iequal(pattern, name);
}

void copy_over(const fs::path& from, const fs::path& to) {
    fs::path target = to;
    if (fs::is_directory(to)) target = find_nocase(to, from.filename().string()).value_or(to / from.filename());
    fs::copy_file(from, target, fs::copy_options::overwrite_existing);
}

// Carries out every COPY line; a line without both paths (the broken end of
// a script cut off while it was written) copies nothing.
std::string carry_out_restore_script(const fs::path& drive_c, const fs::path& script) {
    std::string problems;
    for (const std::string& line : split(slurp_text(script), '\n')) {
        std::vector<std::string> words = split(line.back() == '\r' ? line.substr(0, line.size() - 1) : line, ' ');
        if (words.size() < 3 || !iequal(words[0], "COPY")) continue;
        const std::string& source = words[1];
        const size_t slash = source.rfind('\\');
        const auto dir = on_host(drive_c, source.substr(0, slash));
        const auto to = on_host(drive_c, words[2]);
        if (!dir || !to) {
            problems += "restore line leads nowhere: " + line + "\n";
            continue;
        }
        const std::string pattern = source.substr(slash + 1);
        bool copied = false;
        if (fs::is_directory(*dir))
            for (const auto& e : fs::directory_iterator(*dir))
                if (e.is_regular_file() && wildcard_match(pattern, e.path().filename().string())) {
                    copy_over(e.path(), *to);
                    copied = true;
                }
        if (!copied && pattern.find('*') == std::string::npos)
            problems += "restore line copies nothing: " + line + "\n";
    }
    return problems;
}

// ---- the invariants

struct World {
    fs::path pristine_kest;           // the game as it was
    fs::path disk;                    // where the installer starts
    std::vector<fs::path> originals;  // below pristine_kest
    std::vector<Bytes> original_bytes;
    std::vector<std::optional<Bytes>> entry_bytes;  // what each file entry installs, when found
};

std::optional<fs::path> find_path_nocase(const fs::path& base, const fs::path& rel) {
    fs::path at = base;
    for (const auto& part : rel) {
        const auto found = find_nocase(at, part.string());
        if (!found) return std::nullopt;
        at = *found;
    }
    return at;
}

// What must hold after any run, whatever ended it. Empty when all holds.
// `cut_short`: an entry a later run was writing again when it was killed.
std::string check_invariants(const World& w, const fs::path& drive_c, const RunResult& r,
                             std::optional<uint16_t> cut_short = std::nullopt) {
    std::string problems;
    const auto kest = find_nocase(drive_c, "KEST");
    if (!kest) return "C:\\KEST is gone\n";

    // Every entry that finished is its source, whole.
    for (uint16_t i : installed_entries(r)) {
        const InstallEntry& e = InstallManifest[i];
        if (is_directory_entry(e) || cut_short == i) continue;
        const std::string path = e.source_path;
        const std::string bare = trim_right(path.substr(path.rfind('/') + 1));
        const auto into = e.dest_dir[0] ? find_nocase(*kest, e.dest_dir) : kest;
        const auto installed = into ? find_nocase(*into, bare) : std::nullopt;
        if (!w.entry_bytes[i] || !installed) {
            problems += "entry " + std::to_string(i) + " finished but " + bare + " is missing\n";
            continue;
        }
        if (*w.entry_bytes[i] != slurp(*installed))
            problems += "entry " + std::to_string(i) + " " + bare + " is not its source\n";
    }

    // Every original is in place or saved.
    const auto back_kes = find_nocase(*kest, "BACK_KES");
    bool replaced = false;
    for (size_t o = 0; o < w.originals.size(); ++o) {
        const fs::path& rel = w.originals[o];
        const Bytes& original = w.original_bytes[o];
        const auto now = find_path_nocase(*kest, rel);
        if (now && slurp(*now) == original) continue;
        replaced = true;
        const auto saved = back_kes ? find_nocase(*back_kes, rel.filename().string()) : std::nullopt;
        if (!saved || slurp(*saved) != original) problems += "original " + rel.string() + " is lost\n";
    }
    if (!replaced || !problems.empty()) return problems;

    // The restore script brings every replaced original back.
    const auto script = find_nocase(*kest, "restkes.bat");
    if (!script) return "originals were replaced, and there is no restore script\n";
    problems += carry_out_restore_script(drive_c, *script);
    for (size_t o = 0; o < w.originals.size(); ++o) {
        const fs::path& rel = w.originals[o];
        const auto now = find_path_nocase(*kest, rel);
        if (!now || slurp(*now) != w.original_bytes[o])
            problems += "the restore script does not bring back " + rel.string() + "\n";
    }
    return problems;
}

// ---- the runs

struct FaultCase {
    size_t kind;
    const char* error;
    uint32_t index;
    std::string plan() const { return std::string(KINDS[kind].op) + ":*:" + error + ":" + std::to_string(index); }
};

struct CaseResult {
    std::string problems;
    uint32_t processes = 0;
    std::vector<std::string> answered;  // the states answered, in order
    int status = -1;
    int other_status = -1;  // of the second run, when there is one
};

class EveryFault : public InstallerRun {
protected:
    World world;
    fs::path scratch;
    fs::path base_c;          // what every run starts from: the original game, or one installed already
    std::string base_record;  // the record of base_c's game, when installed already

    void SetUp() override {
        InstallerRun::SetUp();
        world.pristine_kest = *find_nocase(shared_world() / "c", "KEST");
        world.disk = disk;
        for (const auto& e : fs::recursive_directory_iterator(world.pristine_kest))
            if (e.is_regular_file()) {
                world.originals.push_back(fs::relative(e.path(), world.pristine_kest));
                world.original_bytes.push_back(slurp(e.path()));
            }
        ASSERT_FALSE(world.originals.empty());
        for (const InstallEntry& e : InstallManifest) {
            const std::string path = e.source_path;
            const auto source = find_nocase(disk / "datadisk", trim_right(path.substr(path.rfind('/') + 1)));
            if (is_end_marker(e) || is_directory_entry(e) || !source) {
                world.entry_bytes.emplace_back();
                continue;
            }
            world.entry_bytes.emplace_back(e.packed ? unpacked(slurp(*source)) : slurp(*source));
        }
        scratch = scratch_root() / dir.filename();
        fs::create_directories(scratch);
        base_c = shared_world() / "c";
    }

    // Every later run goes into a game the data disk was installed in
    // already: a second installation.
    void start_from_an_installed_game() {
        const fs::path at = scratch / "installed";
        fresh_drive(at);
        write_text(at / "script", COMPLETE_RUN);
        ASSERT_EQ(0, run_process(disk, settings(at, at / "script", ""), at / "out").status);
        RunResult r;
        parse_trace(slurp_text(at / "trace"), r);
        ASSERT_TRUE(r.end && r.end->complete == 1);
        base_record = slurp_text(record_at(at));
        ASSERT_NE("", base_record) << "the installation kept no record";
        base_c = at / "c";
    }
    void TearDown() override {
        std::error_code ec;
        if (!HasFailure()) fs::remove_all(scratch, ec);
        InstallerRun::TearDown();
    }

    std::vector<std::string> settings(const fs::path& at, const fs::path& script, const std::string& plan,
                                      const std::string& trace = "trace") const {
        std::vector<std::string> s = {"KEST_HOST=headless",
                                      "KEST_MOUSE=0",
                                      "KEST_DRIVE_C=" + (at / "c").string(),
                                      "KEST_SCRIPT=" + script.string(),
                                      "KEST_TRACE=" + (at / trace).string(),
                                      "HOME=" + at.string()};
        if (!plan.empty()) s.push_back("KEST_FAULTS=" + plan);
        return s;
    }

    // The record of `at`'s game, where a run with the settings above keeps it.
    static fs::path record_at(const fs::path& at) {
        return at / ".local" / "state" / "kest-install" /
               record_file_name(fs::canonical(at / "c" / "KEST").string());
    }

    // A drive C: as the runs start from, with the record an earlier
    // installation left of it, if any, as it would be for this place.
    void fresh_drive(const fs::path& at) const {
        fs::remove_all(at / "c");
        fs::remove_all(at / ".local");
        fs::create_directories(at);
        fs::copy(base_c, at / "c", fs::copy_options::recursive);
        if (base_record.empty()) return;
        const std::string from = "\ndir " + fs::canonical(base_c / "KEST").string() + "\n";
        std::string text = base_record;
        const size_t line = text.find(from);
        ASSERT_NE(std::string::npos, line) << "the record names another directory";
        text.replace(line, from.size(), "\ndir " + fs::canonical(at / "c" / "KEST").string() + "\n");
        fs::create_directories(record_at(at).parent_path());
        write_text(record_at(at), text);
    }

    // The operations of a complete installation, counted by a plan whose
    // rules never fire, in a child of this process that runs the installer.
    std::vector<uint32_t> count_operations() {
        const fs::path at = scratch / "count";
        fresh_drive(at);
        write_text(at / "script", COMPLETE_RUN);
        std::string plan;
        for (const Kind& k : KINDS) plan += std::string(plan.empty() ? "" : ",") + k.op + ":*:EIO:999999999";
        const pid_t pid = fork();
        if (pid == 0) {
            for (const std::string& s : settings(at, at / "script", plan)) putenv(strdup(s.c_str()));
            unsetenv("DISPLAY");
            unsetenv("WAYLAND_DISPLAY");
            if (chdir(disk.c_str()) != 0 || !std::freopen("/dev/null", "w", stdout)) _exit(120);
            if (host_start() != 0) _exit(121);
            char name[] = "kest-install";
            char* argv[] = {name, nullptr};
            const int status = installer_main(1, argv) & 0xFF;
            FILE* counts = std::fopen((at / "counts").c_str(), "w");
            if (counts == nullptr) _exit(122);
            for (uint32_t i = 0; i < KIND_COUNT; ++i) std::fprintf(counts, "%u\n", fault_rule_matches(i));
            if (std::fclose(counts) != 0) _exit(123);
            host_stop();
            _exit(status);
        }
        int raw = 0;
        waitpid(pid, &raw, 0);
        EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0);
        RunResult r;
        parse_trace(slurp_text(at / "trace"), r);
        EXPECT_TRUE(r.end && r.end->complete == 1) << "the counting run did not complete";
        std::vector<uint32_t> counts;
        std::istringstream in(slurp_text(at / "counts"));
        for (uint32_t n; in >> n;) counts.push_back(n);
        EXPECT_EQ(KIND_COUNT, counts.size());
        EXPECT_EQ("", check_invariants(world, at / "c", r));
        return counts;
    }

    // Runs one fault, answering each screen the run stops on: the disk
    // prompt with Space once and then Esc, a question with no, the end with
    // Esc. A screen is learnt from a run that reaches it with no answer left
    // (stopped there, or when faster, run out of script there), then the
    // fault is run again from the start with that answer.
    // With `other`, a second installation without faults starts in the same
    // folder once the first is installing (it holds the folder then), or
    // has ended: it is refused, or takes the folder once it is free and
    // runs to its end; the entries of both are checked together.
    CaseResult run_fault(const FaultCase& c, const fs::path& at, bool other = false) const {
        CaseResult result;
        for (int attempt = 0; attempt < 5; ++attempt) {
            fresh_drive(at);
            fs::remove(at / "trace");
            fs::remove(at / "other-trace");
            write_text(at / "other-script", COMPLETE_RUN);
            std::thread second_run;
            Process second;
            const auto start_second = [&] {
                second_run = std::thread([&] {
                    second = run_process(disk, settings(at, at / "other-script", "", "other-trace"),
                                         at / "other-out");
                });
            };
            std::string script = OPENING;
            uint32_t prompts = 0;
            for (const std::string& state : result.answered) {
                const char* key = "ESC";
                if (state == "STATE_ASK_AGAIN") key = "N";
                if (state == "STATE_WAIT_RETRY" && prompts++ == 0) key = "SPACE";
                script += "until " + state + "\nkey " + key + "\nwait 1\n";
            }
            write_text(at / "script", script);
            std::string unanswered;
            const Watch watch = [&] {
                const std::string trace = slurp_text(at / "trace");
                if (other && !second_run.joinable() && trace.find("STATE_INSTALLING") != std::string::npos)
                    start_second();
                unanswered = unanswered_screen(trace, result.answered.size());
                return !unanswered.empty();
            };
            const Process p = run_process(disk, settings(at, at / "script", c.plan()), at / "out", watch);
            if (other && !second_run.joinable()) start_second();
            if (second_run.joinable()) {
                second_run.join();
                ++result.processes;
            }
            ++result.processes;
            result.status = p.status;
            RunResult r;
            parse_trace(slurp_text(at / "trace"), r);
            const std::string out = slurp_text(at / "out");
            if (out.find("Sanitizer") != std::string::npos || out.find("runtime error") != std::string::npos)
                return {result.problems + "sanitizer report:\n" + out, result.processes, result.answered,
                        p.status};
            // A fast run may run out of script before the watch sees it wait.
            if (!p.killed && p.status == 3)
                unanswered = unanswered_screen(slurp_text(at / "trace"), result.answered.size());
            if (p.killed || (p.status == 3 && !unanswered.empty())) {
                result.answered.push_back(unanswered);
                continue;
            }
            if (p.status == 3) {
                const std::string state = r.steps.empty() ? "?" : r.steps.back().state;
                return {"the run ran out of script in " + state + "\n", result.processes, result.answered, 3};
            }
            // A fault before the main loop ends the start-up checks as DOS
            // did (255, nothing touched); once running, the run ends with 0.
            const bool before_loop = r.steps.empty() && p.status == 255;
            if (p.status != 0 && !before_loop)
                result.problems += "status " + std::to_string(p.status) + "\n" + out;
            if (other) {
                result.other_status = second.status;
                if (second.status != 0 && second.status != 2)
                    result.problems += "the other run's status " + std::to_string(second.status) + "\n" +
                                       slurp_text(at / "other-out");
                RunResult o;
                parse_trace(slurp_text(at / "other-trace"), o);
                r.steps.emplace_back();
                r.steps.insert(r.steps.end(), o.steps.begin(), o.steps.end());
            }
            result.problems += check_invariants(world, at / "c", r);
            return result;
        }
        result.problems += "no run ended after 5 tries\n";
        return result;
    }

    // The screen the trace shows the run waiting on beyond the `answered`
    // ones, once it has stayed there a few steps, or "".
    void sweep_faults(bool two_at_once = false);
    void sweep_kills(bool two_at_once);

    static std::string unanswered_screen(const std::string& trace, size_t answered) {
        RunResult r;
        parse_trace(trace, r);
        size_t visits = 0, steps_in_visit = 0;
        std::string state;
        for (const TraceStep& s : r.steps) {
            const bool waiting = s.state == "STATE_WAIT_RETRY" || s.state == "STATE_ASK_AGAIN" ||
                                 s.state == "STATE_FINISHED";
            if (!waiting) {
                state.clear();
                continue;
            }
            if (s.state != state) {
                ++visits;
                steps_in_visit = 0;
                state = s.state;
            }
            ++steps_in_visit;
        }
        return visits > answered && !state.empty() && steps_in_visit >= 3 ? state : "";
    }
};

std::vector<uint32_t> sample_indices(uint32_t count) {
    std::vector<uint32_t> out;
    const uint32_t samples = samples_per_failure();
    if (count <= samples) {
        for (uint32_t i = 1; i <= count; ++i) out.push_back(i);
        return out;
    }
    for (uint32_t k = 0; k < samples; ++k)
        out.push_back(1 + uint32_t((uint64_t(k) * (count - 1) + (samples - 1) / 2) / (samples - 1)));
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

uint32_t worker_count() { return std::clamp(std::thread::hardware_concurrency() / 2, 2u, 8u); }

// Runs `work(i, slot)` for i in [0, n) on the workers, `slot` a directory of
// the worker's own.
template <typename Work>
void on_workers(size_t n, const fs::path& scratch, Work work) {
    std::atomic<size_t> next{0};
    std::vector<std::thread> workers;
    for (uint32_t w = 0; w < worker_count(); ++w)
        workers.emplace_back([&, w] {
            const fs::path slot = scratch / ("worker" + std::to_string(w));
            for (size_t i; (i = next++) < n;) work(i, slot);
        });
    for (std::thread& t : workers) t.join();
}

void EveryFault::sweep_faults(bool two_at_once) {
    const auto started = std::chrono::steady_clock::now();
    const std::vector<uint32_t> counts = count_operations();
    ASSERT_EQ(KIND_COUNT, counts.size());
    std::vector<FaultCase> cases;
    std::string counted;
    for (size_t k = 0; k < KIND_COUNT; ++k) {
        counted += std::string(" ") + KINDS[k].op + " " + std::to_string(counts[k]);
        for (const char* error : KINDS[k].errors)
            for (uint32_t index : sample_indices(counts[k])) cases.push_back({k, error, index});
    }
    // The installation reads, writes and closes files, makes directories and
    // asks for free space; every kind it uses must have been counted.
    // A second installation finds its directories there already.
    const bool first = base_c == shared_world() / "c";
    for (const char* used :
         {"stat", "open", "create", "read", "write", "close", "mkdir", "statfs", "flush", "rename"}) {
        if (!first && std::string(used) == "mkdir") continue;
        const auto k = size_t(std::find_if(std::begin(KINDS), std::end(KINDS),
                                           [&](const Kind& kind) { return std::string(kind.op) == used; }) -
                              std::begin(KINDS));
        EXPECT_GT(counts[k], 0u) << used;
    }

    if (two_at_once && cases.size() > TWO_RUN_FAULTS) {
        std::mt19937 random(TWO_RUN_SEED);
        std::shuffle(cases.begin(), cases.end(), random);
        cases.resize(TWO_RUN_FAULTS);
        std::sort(cases.begin(), cases.end(), [](const FaultCase& a, const FaultCase& b) {
            return std::tie(a.kind, a.error, a.index) < std::tie(b.kind, b.error, b.index);
        });
    }
    std::vector<CaseResult> results(cases.size());
    on_workers(cases.size(), scratch,
               [&](size_t i, const fs::path& slot) { results[i] = run_fault(cases[i], slot, two_at_once); });

    uint32_t processes = 0;
    std::map<std::string, uint32_t> endings;
    for (size_t i = 0; i < cases.size(); ++i) {
        processes += results[i].processes;
        std::string ending;
        for (const std::string& s : results[i].answered) ending += s.substr(6) + " ";
        ++endings[ending.empty() ? "no screen answered" : ending];
        EXPECT_EQ("", results[i].problems) << cases[i].plan();
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("counted:%s\n%zu faults, %u installer runs, %.1f s on %u workers\n", counted.c_str(), cases.size(),
                processes, seconds, worker_count());
    for (const auto& [ending, n] : endings) std::printf("  %4u answered %s\n", n, ending.c_str());
    if (two_at_once) {
        const auto with = [&](int status) {
            return std::count_if(results.begin(), results.end(),
                                 [&](const CaseResult& r) { return r.other_status == status; });
        };
        std::printf("the other run: %td refused, %td ran to its end\n", with(2), with(0));
    }
}

// The step lines of a trace: how far a run has come.
size_t steps_in(const std::string& trace) {
    size_t n = 0;
    for (size_t at = trace.find("step "); at != std::string::npos; at = trace.find("\nstep ", at + 1)) ++n;
    return n;
}

void EveryFault::sweep_kills(bool two_at_once) {
    // How many steps a complete run takes, so that the kills spread over it.
    // A kill falls once the trace shows a chosen step, inside the work of the
    // next: a place in the run, not a time, which a busy machine cannot move.
    const fs::path counting = scratch / "counting";
    fresh_drive(counting);
    write_text(counting / "script", COMPLETE_RUN);
    ASSERT_EQ(0, run_process(disk, settings(counting, counting / "script", ""), counting / "out").status);
    const size_t whole = steps_in(slurp_text(counting / "trace"));
    ASSERT_GT(whole, 2u);

    std::mt19937 random(KILL_SEED);
    std::vector<size_t> moments;
    for (uint32_t i = 0; i < KILL_RUNS; ++i)
        moments.push_back(std::uniform_int_distribution<size_t>(1, whole - 1)(random));
    std::vector<std::string> problems(KILL_RUNS);
    std::vector<int> killed_in(KILL_RUNS, -1);
    on_workers(KILL_RUNS, scratch, [&](size_t i, const fs::path& slot) {
        fresh_drive(slot);
        write_text(slot / "script", COMPLETE_RUN);
        fs::remove(slot / "trace");
        fs::remove(slot / "other-trace");
        // The other run starts at the same moment. The first to reach the
        // chosen step is killed there; the other is refused while it runs,
        // or takes the folder over once it is free and goes on to its end.
        std::atomic<bool> one_killed{false};
        const auto kill_at_step = [&](const fs::path& trace) -> Watch {
            return [&, trace] {
                return !one_killed && steps_in(slurp_text(trace)) >= moments[i] && !one_killed.exchange(true);
            };
        };
        std::thread other;
        Process second;
        if (two_at_once)
            other = std::thread([&] {
                second = run_process(disk, settings(slot, slot / "script", "", "other-trace"), slot / "other-out",
                                     kill_at_step(slot / "other-trace"));
            });
        const Process p = run_process(disk, settings(slot, slot / "script", ""), slot / "out",
                                      kill_at_step(slot / "trace"));
        if (other.joinable()) other.join();
        RunResult r;
        parse_trace(slurp_text(slot / "trace"), r);
        killed_in[i] = p.killed || second.killed ? int(installed_entries(r).size()) : -1;
        std::optional<uint16_t> cut_short;
        if (!p.killed && p.status != 0 && !(two_at_once && p.status == 2))
            problems[i] = "status " + std::to_string(p.status) + "\n";
        if (two_at_once) {
            // The entries either run finished, checked together: the check
            // carries out the restore script.
            RunResult o;
            parse_trace(slurp_text(slot / "other-trace"), o);
            if (!second.killed && second.status != 0 && second.status != 2)
                problems[i] += "the other run's status " + std::to_string(second.status) + "\n";
            // A run that takes the folder over once the other has ended
            // installs every entry again: killed, it leaves the one it was
            // writing cut short, as a first run would (its source is still
            // on the data disk), though the other run had finished it.
            const RunResult& killed_run = p.killed ? r : o;
            const bool killed_after_other = (p.killed && !second.killed && second.ended < p.ended) ||
                                            (second.killed && !p.killed && p.ended < second.ended);
            if (killed_after_other && !killed_run.steps.empty() &&
                killed_run.steps.back().state == "STATE_INSTALLING")
                cut_short = uint16_t(killed_run.steps.back().entry);
            r.steps.emplace_back();
            r.steps.insert(r.steps.end(), o.steps.begin(), o.steps.end());
        }
        problems[i] += check_invariants(world, slot / "c", r, cut_short);
    });
    uint32_t killed = 0;
    for (uint32_t i = 0; i < KILL_RUNS; ++i) {
        EXPECT_EQ("", problems[i]) << "killed after step " << moments[i];
        killed += killed_in[i] >= 0;
    }
    std::printf("%u runs killed of %u, a complete run taking %zu steps\n", killed, KILL_RUNS, whole);
    // Each kill comes before the run's last step; only a run that ends
    // between the watch's looks escapes it.
    EXPECT_GE(killed, KILL_RUNS / 2);
}

TEST_F(EveryFault, EachFileOperationFailingInTurnLosesNothing) { sweep_faults(); }

TEST_F(EveryFault, EachFileOperationFailingInTurnLosesNothingOnASecondInstallation) {
    start_from_an_installed_game();
    sweep_faults();
}

TEST_F(EveryFault, KillNineAtAnyMomentLosesNothing) { sweep_kills(false); }

TEST_F(EveryFault, KillNineAtAnyMomentLosesNothingOnASecondInstallation) {
    start_from_an_installed_game();
    sweep_kills(false);
}

// Two installations in one folder at once, one of them killed at any moment.
TEST_F(EveryFault, KillNineAtAnyMomentLosesNothingWithTwoRunsAtOnce) { sweep_kills(true); }

TEST_F(EveryFault, KillNineAtAnyMomentLosesNothingWithTwoRunsAtOnceOnASecondInstallation) {
    start_from_an_installed_game();
    sweep_kills(true);
}

// A fault in one installation while another starts in the same folder.
TEST_F(EveryFault, EachFileOperationFailingInTurnLosesNothingWithTwoRunsAtOnce) { sweep_faults(true); }

TEST_F(EveryFault, EachFileOperationFailingInTurnLosesNothingWithTwoRunsAtOnceOnASecondInstallation) {
    start_from_an_installed_game();
    sweep_faults(true);
}

}  // namespace
