// SPDX-License-Identifier: GPL-2.0-or-later
#include "tools/restore/restore_plan.h"

#include <strings.h>

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "host/files/directories.h"
#include "host/files/translation.h"
#include "host/files/formatted.h"

namespace {

// Turns the copy lines of a restore script into pairs of source and target, with failures and
// notes by line number. plan_restore first finds the backup directory and the script, because
// Planner's checks compare against both, and then hands each line to add. There source_files
// expands the source, real_path resolves each file found, and target_of checks where it would
// land; only a file that passes all of this enters plan.copies. A failure is recorded and planning
// goes on, so later lines are still checked.
constexpr const char* BACKUP_DIRECTORY_NAME = "BACK_KES";

struct Source {
    std::string directory;  // the text of the directory, as written
    std::string pattern;    // the last name when it holds a wildcard, else ""
};

Source split_source(const std::string& text) {
    const size_t last = text.find_last_of("/\\");
    const std::string name = last == std::string::npos ? text : text.substr(last + 1);
    if (!has_wildcard(name)) return {text, ""};
    return {last == std::string::npos ? std::string(".") : text.substr(0, last + 1), name};
}

bool ends_with_separator(const std::string& text) {
    return !text.empty() && (text.back() == '/' || text.back() == '\\');
}

// Expects a host path: /G/DATA/A gives /G/DATA, and /A gives / instead of an empty text.
std::string parent_of(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
}

// Resolves links and dots; realpath fails for a path that does not exist, and the result is then
// empty, which add treats as outside the game's directory.
std::string real_path(const std::string& path) {
    char canonical[PATH_MAX];
    return realpath(path.c_str(), canonical) != nullptr ? std::string(canonical) : std::string();
}

// The files a source names, as host paths; `why` set when it names none.
std::vector<std::string> source_files(const CopyLine& line, std::string* why, bool* several) {
    // `several` tells the form of the source, not how many files matched. It is set before the
    // later failures return, because add reads it together with `why` to recognise a wildcard on a
    // BACK_KES that was never made.
    const Source source = split_source(line.source);
    std::string located;
    if (!host_locate(source.directory.c_str(), &located)) {
        *why = formatted(tr("%s lies on a drive that does not exist"), line.source.c_str());
        return {};
    }
    const HostKind kind = host_kind(located);
    std::string pattern = source.pattern;
    *several = !pattern.empty();
    if (pattern.empty() && kind == HOST_FILE) return {located};
    if (pattern.empty() && kind == HOST_DIRECTORY) {
        pattern = "*.*";  // a directory stands for every file in it
        *several = true;
    }
    if (kind == HOST_UNREADABLE) {
        *why = formatted(tr("%s cannot be read"), line.source.c_str());
        return {};
    }
    if (kind != HOST_DIRECTORY) {
        *why = formatted(pattern.empty() ? tr("%s does not exist") : tr("%s: its directory does not exist"),
                         line.source.c_str());
        return {};
    }
    std::vector<std::string> names;
    if (!host_list_directory(located, &names)) {
        *why = formatted(tr("%s: its directory cannot be read"), line.source.c_str());
        return {};
    }
    std::vector<std::string> files;
    for (const std::string& name : names) {
        // The root is left out of the join, which would otherwise give //name.
        const std::string path = (located == "/" ? "" : located) + "/" + name;
        // Subdirectories that match the pattern are left out, so a copy never descends.
        if (dos_wildcard_match(pattern, name) && host_kind(path) == HOST_FILE) files.push_back(path);
    }
    // An empty list with `why` unset means that nothing matched, which add turns into a note, not
    // a failure.
    return files;
}

// Holds what the checks of all lines share and gathers their results. install_dir is a reference,
// so the caller's string must outlive the planner. An empty back_kes or script means it could not
// be located, and the checks against it then match nothing.
struct Planner {
    const std::string& install_dir;
    std::string back_kes;  // the backup directory, as found
    std::string script;    // the script itself
    RestorePlan plan;
    bool back_kes_never_made = false;  // no original can have been saved into it

    void fail(uint32_t line, const std::string& why) { plan.failures.push_back({line, why}); }

    // Where one source file goes; "" after a failure.
    std::string target_of(const CopyLine& line, const std::string& from, bool into_directory) {
        std::string to;
        // `from` comes out of real_path and so holds at least one slash.
        const std::string name = from.substr(from.rfind('/') + 1);
        const std::string text = into_directory ? line.target + "\\" + name : line.target;
        std::string located;
        // The parent must already be a directory, while the file itself may be missing. The checks
        // below use the canonical path, so a link or .. in the target's directory cannot hide
        // where the copy really lands.
        if (!host_locate(text.c_str(), &located) || !host_canonical_parent(located, &to) ||
            host_kind(parent_of(to)) != HOST_DIRECTORY) {
            fail(line.line, formatted(tr("%s: no such directory"), line.target.c_str()));
            return "";
        }
        if (!lies_below(to, install_dir)) {
            fail(line.line, formatted(tr("%s lies outside the game's directory %s"), line.target.c_str(),
                                      install_dir.c_str()));
            return "";
        }
        if (lies_below(to, back_kes) || to == back_kes) {
            fail(line.line, formatted(tr("%s lies in the backup directory, which a restore leaves alone"),
                                      line.target.c_str()));
            return "";
        }
        // Compared without regard to case, so that another spelling of the script's name is caught
        // too.
        if (strcasecmp(to.c_str(), script.c_str()) == 0) {
            fail(line.line, formatted(tr("%s is the restore script itself"), line.target.c_str()));
            return "";
        }
        if (to == from) {
            fail(line.line,
                 formatted(tr("%s cannot be copied onto itself"), shown_path(install_dir, from).c_str()));
            return "";
        }
        const HostKind kind = host_kind(to);
        // A missing target passes: the copy would create it.
        if (kind == HOST_DIRECTORY || kind == HOST_OTHER) {
            fail(line.line, formatted(tr("%s is not a file"), shown_path(install_dir, to).c_str()));
            return "";
        }
        return to;
    }

    // Whether the line's source lies in the game's BACK_KES (its directory,
    // for a wildcard).
    bool in_back_kes(const CopyLine& line) const {
        // For a wildcard the directory is what counts, for a plain name the file's own path.
        // BACK_KES\*.* matches by the equality below, BACK_KES\A.DAT by lies_below.
        const Source source = split_source(line.source);
        std::string located;
        if (back_kes.empty() || !host_locate(source.directory.c_str(), &located)) return false;
        while (located.size() > 1 && located.back() == '/') located.pop_back();
        return strcasecmp(located.c_str(), back_kes.c_str()) == 0 ||
               (source.pattern.empty() && lies_below(located, back_kes));
    }

    void add(const CopyLine& line) {
        std::string why;
        bool several = false;
        const std::vector<std::string> files = source_files(line, &why, &several);
        // Must come before the general failure: a wildcard on a backup directory that never
        // existed has nothing to bring back, so the line earns a note and the restore is not held
        // to have failed there.
        if (!why.empty() && several && back_kes_never_made && in_back_kes(line)) {
            plan.notes.push_back(
                {line.line,
                 line.source + tr(": BACK_KES was never made, so nothing was saved there: nothing to copy")});
            return;
        }
        if (!why.empty()) {
            fail(line.line, why);
            return;
        }
        if (files.empty()) {
            plan.notes.push_back({line.line,
                                  formatted(tr("%s matches no file: nothing to copy"), line.source.c_str())});
            return;
        }
        std::string target;
        const bool located = host_locate(line.target.c_str(), &target);
        // With an existing directory as target each file keeps its own name; otherwise the target
        // text names the one file to write.
        const bool into_directory = located && host_kind(target) == HOST_DIRECTORY;
        if (!into_directory && ends_with_separator(line.target)) {
            fail(line.line, formatted(tr("%s: no such directory"), line.target.c_str()));
            return;
        }
        // A wildcard is refused here even if it matched a single file, since `several` follows
        // from the source's form.
        if (!into_directory && several) {
            fail(line.line,
                 formatted(tr("copies several files onto the one file %s (DOS would join them), which is not "
                              "supported"),
                           line.target.c_str()));
            return;
        }
        // Each file stands alone: one that fails is recorded and the rest of the line is still
        // planned. target_of has already recorded its failure when it returns an empty text.
        for (const std::string& file : files) {
            const std::string from = real_path(file);
            if (from.empty() || !lies_below(from, install_dir)) {
                fail(line.line,
                     formatted(tr("%s lies outside the game's directory %s"), file.c_str(), install_dir.c_str()));
                continue;
            }
            const std::string to = target_of(line, from, into_directory);
            if (!to.empty()) plan.copies.push_back({line.line, from, to});
        }
    }
};

}  // namespace

// Compares texts only, so both paths must be in the same canonical form. /GAME/A lies below /GAME;
// /GAME2/A does not, as the character after the prefix is 2 and not a slash, and neither does
// /GAME itself. An empty dir has nothing below it.
bool lies_below(const std::string& path, const std::string& dir) {
    if (dir.empty()) return false;
    if (dir == "/") return path.size() > 1 && path[0] == '/';
    return path.size() > dir.size() + 1 && path.compare(0, dir.size(), dir) == 0 && path[dir.size()] == '/';
}

// Drops the directory and its slash: with /GAME, six characters go and /GAME/DATA/A shows as
// DATA/A. The root is its own slash, so only one goes. Other paths are shown whole.
std::string shown_path(const std::string& dir, const std::string& path) {
    if (!lies_below(path, dir)) return path;
    return path.substr(dir == "/" ? 1 : dir.size() + 1);
}

RestorePlan plan_restore(const std::string& install_dir, const RestoreScript& script, bool saves_on_record) {
    Planner planner{install_dir, {}, {}, {}};
    std::string located;
    if (host_locate((install_dir + "/" + BACKUP_DIRECTORY_NAME).c_str(), &located)) planner.back_kes = located;
    if (host_locate((install_dir + "/restkes.bat").c_str(), &located)) planner.script = located;
    // BACK_KES counts as never made only if no save is on record and it is missing now. A copy
    // line that names something in it without a wildcard speaks against that, as the script then
    // expects a certain saved file, and its absence must stay a failure.
    if (!saves_on_record && !planner.back_kes.empty() && host_kind(planner.back_kes) == HOST_MISSING) {
        planner.back_kes_never_made = true;
        for (const CopyLine& line : script.copies)
            if (!has_wildcard(line.source) && planner.in_back_kes(line)) planner.back_kes_never_made = false;
    }
    for (const SkippedLine& skipped : script.skipped) planner.fail(skipped.line, skipped.why);
    for (const CopyLine& line : script.copies) planner.add(line);
    // Skipped lines were recorded ahead of the copies, so the two are merged by line number here.
    // The sort is stable, which keeps several failures of one line in the order they were found.
    std::stable_sort(planner.plan.failures.begin(), planner.plan.failures.end(),
                     [](const LineProblem& a, const LineProblem& b) { return a.line < b.line; });
    return planner.plan;
}
