// SPDX-License-Identifier: GPL-2.0-or-later
#include "tools/restore/restore_run.h"

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <set>
#include <vector>

#include "files/file_services.h"
#include "host/files/directories.h"
#include "host/files/formatted.h"
#include "host/files/operation_log.h"
#include "host/files/translation.h"
#include "tools/restore/file_bytes.h"
#include "tools/restore/removal_plan.h"
#include "tools/restore/restore_plan.h"
#include "tools/restore/safe_copy.h"

namespace {

// Cuts at the last slash, so "/c/KEST/MAIN.EXE" gives "/c/KEST". A file directly below the root,
// and a path without a slash, both give "/" and not an empty string, which could not be synced as
// a directory.
std::string parent_of(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
}

constexpr const char* SCRIPT_NAME = "restkes.bat";
// Used in two ways: as a name below the game's directory, and as the key under which the record
// tells whether the installer made it.
constexpr const char* BACKUP_DIR = "BACK_KES";
// Tolerated inside BACK_KES although no line restores it: clean_up does not count it as a reason
// to stay.
constexpr const char* INSTALLER_TEMPORARY = "BACKUP.TMP";
// May lie beside the script; finish_removal takes it away before the script itself.
constexpr const char* INSTALLER_SCRIPT_TEMPORARY = "new-restkes.bat";
// What the script holds once every original is back and the rest is being
// removed: a run started again finishes the removal instead of looking for
// backups that are gone. DOS passes over it.
constexpr const char* FINISHING_SCRIPT =
    "REM kest-restore: every original is back; what is left of the installation is being removed\r\n";

// "restkes.bat line 3", where a line's message starts.
std::string script_line(uint32_t line) { return formatted(tr("%s line %u"), SCRIPT_NAME, line); }

// The state of one run, handed by reference from step to step. `failed` decides the exit status
// and whether anything is removed, and a single entry in `stay_reasons` is enough to keep
// BACK_KES, the script and the record. `dir` and `options` are references, so the caller's objects
// must outlive the run. `removed` counts files, not directories.
struct Run {
    const std::string& dir;
    const RestoreOptions& options;
    uint32_t restored = 0;
    uint32_t failed = 0;
    uint32_t removed = 0;
    std::vector<std::string> stay_reasons;  // why BACK_KES, the script and the record stay

    std::string shown(const std::string& path) const { return shown_path(dir, path); }

    // Prints and counts in one go, so that a reported failure also reaches the summary and the
    // exit status.
    void failure(const std::string& text) {
        std::fprintf(stderr, tr("kest-restore: %s\n"), text.c_str());
        ++failed;
    }
    void line_failure(uint32_t line, const std::string& text) {
        failure(line == 0 ? std::string(SCRIPT_NAME) + ": " + text : script_line(line) + ": " + text);
    }
    void say(const std::string& text) const { std::printf("%s\n", text.c_str()); }
    // Flushed so that the line shows as soon as its file is done, even where stdout is buffered.
    void progress(const std::string& text) const {
        if (options.progress) {
            say(text);
            std::fflush(stdout);
        }
    }
    // Asked between files and not during one, so a file that was begun is finished before the run
    // ends.
    bool stopped() const { return restore_stop_signal != 0; }
};

// "A", "A and B", "A, B and C": what stays, in the user's language.
std::string listed(const std::vector<std::string>& items) {
    // Takes one to three items. The default case reads items[2], so the caller must deal with an
    // empty list first, and a fourth kind of item would need a case of its own.
    switch (items.size()) {
    case 1: return items[0];
    case 2: return formatted(tr("%s and %s"), items[0].c_str(), items[1].c_str());
    default: return formatted(tr("%s, %s and %s"), items[0].c_str(), items[1].c_str(), items[2].c_str());
    }
}

// A plain file of that name does not count as backups.
bool backups_exist(const Run& run) {
    std::string backups;
    return host_locate((run.dir + "/" + BACKUP_DIR).c_str(), &backups) && host_kind(backups) == HOST_DIRECTORY;
}

// Returns false in two ways: with a failure counted when the script is missing or unreadable, and
// without one when the installation was undone already. `script_path` may be filled in even then,
// so later steps check that it names a file. `finishing` becomes true only if the bytes equal
// FINISHING_SCRIPT exactly.
bool read_script(Run& run, RestoreScript* script, std::string* script_path, bool* finishing) {
    std::vector<uint8_t> bytes;
    if (!host_locate((run.dir + "/" + SCRIPT_NAME).c_str(), script_path) || host_kind(*script_path) != HOST_FILE) {
        // Undone already: with neither BACK_KES nor a record left either,
        // --remove-added has nothing to do, which is no failure.
        RemovalPlan left;
        // Read just for its state: a record that is left means that there is still something to
        // undo.
        read_record(run.dir, &left);
        // This quiet return needs --remove-added. A plain restore in the same directory has no
        // script to carry out, so it falls through to the failure below and ends with status 1.
        if (run.options.remove_added && !backups_exist(run) && left.record_state == RECORD_MISSING) return false;
        run.failure(formatted(tr("there is no restore script %s in %s"), SCRIPT_NAME, run.dir.c_str()));
        return false;
    }
    if (!read_whole_file(*script_path, &bytes, SCRIPT_MAX_BYTES + 1)) {
        // Larger than the reader takes: read its start only.
        if (!read_whole_file(*script_path, &bytes, UINT32_MAX)) {
            run.failure(formatted(tr("%s cannot be read"), run.shown(*script_path).c_str()));
            return false;
        }
    }
    *script = read_restore_script(bytes);
    *finishing = std::string(bytes.begin(), bytes.end()) == FINISHING_SCRIPT;
    return true;
}

// Reports the lines that cannot be carried out first and then copies all the same: one bad line
// does not hold back the others. `sources` receives the files the copies take, by which clean_up
// recognises the backups that some line restores.
void carry_out(Run& run, const RestorePlan& plan, std::set<std::string>* sources) {
    for (const LineProblem& problem : plan.failures) run.line_failure(problem.line, problem.why);
    for (const LineProblem& note : plan.notes) run.say(script_line(note.line) + ": " + note.why);
    for (const PlannedCopy& copy : plan.copies) {
        // Noted before the dry run's branch and whatever the copy's result, so that a dry run
        // judges BACK_KES just as a real run does.
        sources->insert(copy.from);
        // No reason to stay is needed here: run_restore looks at the signal again and skips the
        // removal.
        if (run.stopped()) return;
        if (run.options.dry_run) {
            run.say(formatted(tr("would restore %s from %s"), run.shown(copy.to).c_str(),
                              run.shown(copy.from).c_str()));
            ++run.restored;
            continue;
        }
        // A failed copy is charged to its script line, and the loop goes on with the next file.
        std::string why;
        if (safe_copy(copy.from, copy.to, &why)) {
            ++run.restored;
            run.progress(formatted(tr("restored %s"), run.shown(copy.to).c_str()));
        } else {
            run.line_failure(copy.line,
                             formatted(tr("%s is not restored: %s"), run.shown(copy.to).c_str(), why.c_str()));
        }
    }
    // `failed` also covers a script that could not be read, for which the plan is empty.
    if (!plan.failures.empty() || run.failed > 0)
        run.stay_reasons.push_back(tr("not every original was restored"));
}

// Carries out the removal plan and collects the reasons for which the installer's own things must
// stay. The loops go by `files` and `directories` alone and do not ask for the record's state, so
// a plan without a usable record has to leave both lists empty.
void remove_added(Run& run, const RemovalPlan& removal) {
    // Said on stdout and not counted as a failure: the originals are back, so the run can still
    // end with status 0.
    if (removal.record_state != RECORD_USABLE) {
        run.say(formatted(tr("nothing is removed: %s"), removal.record_problem.c_str()));
        run.stay_reasons.push_back(removal.record_state == RECORD_DAMAGED ? tr("the record is damaged")
                                                                          : tr("there is no record"));
    }
    // Candidates are listed for the user to judge; nothing here deletes them.
    for (const std::string& name : removal.candidates)
        run.say(formatted(tr("candidate %s: the data disk's file, but the record cannot say it was added"),
                          name.c_str()));
    // An unusable record has given its reason above already, so this one is for a usable record
    // that is incomplete.
    if (!removal.candidates.empty() && removal.record_state == RECORD_USABLE)
        run.stay_reasons.push_back(tr("the record does not name every file of the data disk"));
    // No reason is added here, but the count alone makes clean_up keep everything.
    for (const std::string& problem : removal.problems) run.failure(problem);
    for (const std::string& kept : removal.kept)
        run.say(formatted(run.options.dry_run ? tr("would keep %s") : tr("keep %s"), kept.c_str()));
    if (!removal.kept.empty()) run.stay_reasons.push_back(tr("added files were kept"));
    // Names removed from a directory may come back after a power cut until
    // it is synced: the script and the record that name them go after that.
    std::set<std::string> changed;
    // Syncs each changed directory once, however many names it lost: 50 files removed from DATA
    // need one sync. It must run on each way out, the stops included. In a dry run the set is
    // empty and nothing is synced.
    const auto made_durable = [&] {
        for (const std::string& dir : changed) {
            if (host_sync_directory(dir)) continue;
            run.failure(formatted(tr("%s: what was removed from it cannot be made durable"),
                                  run.shown(dir).c_str()));
            run.stay_reasons.push_back(tr("not every added file was removed"));
        }
    };
    // Files go before directories, since a directory can be removed only when it is empty.
    for (const std::string& path : removal.files) {
        if (run.stopped()) {
            made_durable();
            return;
        }
        // Counted in a dry run too, so that its summary can tell how many files a real run would
        // remove.
        if (run.options.dry_run) {
            run.say(formatted(tr("would remove %s"), run.shown(path).c_str()));
            ++run.removed;
        } else if (delete_file(path.c_str()) == 0) {
            changed.insert(parent_of(path));
            ++run.removed;
            run.progress(formatted(tr("removed %s"), run.shown(path).c_str()));
        } else {
            // The loop goes on after a failure; the reason keeps the record, which a later run
            // needs to try this file again.
            run.failure(formatted(tr("%s cannot be removed"), run.shown(path).c_str()));
            run.stay_reasons.push_back(tr("not every added file was removed"));
        }
    }
    // Taken in the plan's order, so a directory inside another must come before it: the outer one
    // is not empty until the inner one is gone.
    for (const std::string& path : removal.directories) {
        if (run.stopped()) {
            made_durable();
            return;
        }
        std::vector<std::string> names;
        // A directory that cannot be listed counts as not empty and is kept.
        const bool empty = host_list_directory(path, &names) && names.empty();
        if (!empty) {
            run.say(formatted(run.options.dry_run ? tr("would keep the directory %s: it is not empty")
                                                  : tr("keep the directory %s: it is not empty"),
                              run.shown(path).c_str()));
            // Kept without a failure: a saved game in SAVE2 leaves the exit status at 0 but holds
            // back the final cleaning up.
            run.stay_reasons.push_back(formatted(tr("%s is not empty"), run.shown(path).c_str()));
        } else if (run.options.dry_run) {
            run.say(formatted(tr("would remove the directory %s"), run.shown(path).c_str()));
        } else if (host_remove_directory(path)) {
            changed.insert(parent_of(path));
            run.progress(formatted(tr("removed the directory %s"), run.shown(path).c_str()));
        } else {
            run.failure(formatted(tr("the directory %s cannot be removed"), run.shown(path).c_str()));
            run.stay_reasons.push_back(formatted(tr("%s is still there"), run.shown(path).c_str()));
        }
    }
    made_durable();
}

// The installer's own things go last, once the game is as it was before:
// the script first says so, then BACK_KES and the record go, and the script
// last, so that a run stopped at any point is finished by the next one.
bool finish_removal(Run& run, const RemovalPlan& removal, const std::string& script_path,
                    const std::string& backups, const std::vector<std::string>& names) {
    // Both clean_up and finish_earlier_run end here. They have to make sure that nothing in
    // BACK_KES is needed any more, for this deletes every name they pass. False means that
    // something could not be written or removed.
    std::string why;
    const std::string finishing = FINISHING_SCRIPT;
    // Must succeed before the first backup is deleted. Otherwise a stopped run would leave a
    // script whose COPY lines name backups that are gone. Without a script there is nothing to
    // mark, and the removal goes on.
    if (!script_path.empty() && host_kind(script_path) == HOST_FILE &&
        !safe_write({reinterpret_cast<const uint8_t*>(finishing.data()), finishing.size()}, script_path, &why)) {
        run.failure(formatted(tr("%s cannot be written: %s"), run.shown(script_path).c_str(), why.c_str()));
        return false;
    }
    bool gone = true;
    // The deletion stands left of "&& gone" so that it is tried for each name even after one has
    // failed.
    for (const std::string& name : names) gone = delete_file((backups + "/" + name).c_str()) == 0 && gone;
    // A BACK_KES that is gone already counts as removed, which a run finishing an earlier one
    // relies on.
    gone = (backups.empty() || host_kind(backups) != HOST_DIRECTORY || host_remove_directory(backups)) && gone;
    // The record outlives BACK_KES, and the script outlives both.
    if (!backups.empty()) gone = host_sync_directory(parent_of(backups)) && gone;
    // After a failure the record and the script stay. The script holds the finishing text by now,
    // so the next run takes up the removal here.
    if (!gone || run.stopped()) return gone;
    // `gone` is true at this point, so assigning to it hides no earlier failure. std::remove is
    // called directly, and the deletion is therefore logged by hand.
    if (removal.record_state != RECORD_MISSING) {
        gone = std::remove(removal.record_path.c_str()) == 0;
        if (gone) log_operation(LOGGED_REMOVE, removal.record_path);
    }
    // Whether this leftover could be deleted does not change the result.
    std::string leftover;
    if (host_locate((run.dir + "/" + INSTALLER_SCRIPT_TEMPORARY).c_str(), &leftover) &&
        host_kind(leftover) == HOST_FILE)
        delete_file(leftover.c_str());
    if (!script_path.empty() && host_kind(script_path) == HOST_FILE)
        gone = delete_file(script_path.c_str()) == 0 && gone;
    return gone;
}

// Decides between keeping and removing BACK_KES, the script and the record, all three together. It
// runs after remove_added, whose reasons it adds to; any reason at all means that none of the
// three is touched.
void clean_up(Run& run, const RemovalPlan& removal, const std::string& script_path,
              const std::set<std::string>& sources) {
    std::string backups;
    std::vector<std::string> names;
    const bool found = host_locate((run.dir + "/" + BACKUP_DIR).c_str(), &backups) &&
                       host_kind(backups) == HOST_DIRECTORY && host_list_directory(backups, &names);
    // Catches failures that gave no reason of their own, such as a problem in the removal plan, so
    // that a failed run never goes on to delete the backups.
    if (run.failed > 0 && run.stay_reasons.empty()) run.stay_reasons.push_back(tr("something failed"));
    // The record maps each added name to whether the installer made it. No entry, or an entry that
    // says false, means that BACK_KES may hold things of the user's. An unusable record is passed
    // over here, as it has given its reason before.
    const auto made = removal.record.added.find(BACKUP_DIR);
    if (found && removal.record_state == RECORD_USABLE && (made == removal.record.added.end() || !made->second))
        run.stay_reasons.push_back(formatted(made == removal.record.added.end()
                                                 ? tr("%s is not named by the record")
                                                 : tr("%s was there before the first installation"),
                                             BACKUP_DIR));
    // A file in BACK_KES that no copy takes would be lost with the directory, so it keeps
    // everything. The comparison is by the exact path: the copy's source must be spelt as
    // `backups`, a slash and the listed name.
    for (const std::string& name : names)
        if (!sources.contains(backups + "/" + name) && name != INSTALLER_TEMPORARY)
            run.stay_reasons.push_back(formatted(tr("%s holds %s, which no line restores"), BACKUP_DIR,
                                                 name.c_str()));
    if (!run.stay_reasons.empty()) {
        // Only what is there is said to stay.
        std::vector<std::string> left;
        if (found) left.push_back(BACKUP_DIR);
        if (!script_path.empty() && host_kind(script_path) == HOST_FILE) left.push_back(SCRIPT_NAME);
        if (removal.record_state != RECORD_MISSING) left.push_back(tr("the record"));
        // Reached when an undone installation is undone again: the missing script gave a reason to
        // stay, but there is nothing left that could.
        if (left.empty()) {
            run.say(formatted(tr("nothing of an installation is left here: no %s, %s or record"), BACKUP_DIR,
                              SCRIPT_NAME));
            return;
        }
        std::string why;
        for (const std::string& reason : run.stay_reasons) why += (why.empty() ? "" : "; ") + reason;
        // Picks the verb: one thing "stays", two or three "stay".
        const auto count = static_cast<uint32_t>(left.size());
        run.say(formatted(run.options.dry_run ? trn("%s would stay: %s", "%s would stay: %s", count)
                                              : trn("%s stays: %s", "%s stay: %s", count),
                          listed(left).c_str(), why.c_str()));
        return;
    }
    if (run.options.dry_run) {
        run.say(
            formatted(tr("would remove %s, %s and the record: the directory is then as it was before the first "
                         "installation"),
                      BACKUP_DIR, SCRIPT_NAME));
        return;
    }
    // Counts as a failure, so the run ends with status 1 although the originals are back.
    if (!finish_removal(run, removal, script_path, backups, names)) {
        run.failure(formatted(tr("not all of %s, %s and the record could be removed"), BACKUP_DIR, SCRIPT_NAME));
        return;
    }
    run.say(
        formatted(tr("removed %s, %s and the record: the directory is as it was before the first installation"),
                  BACKUP_DIR, SCRIPT_NAME));
}

// A run stopped while it removed what was left: the originals are back and
// the added files gone, so only the rest is removed.
void finish_earlier_run(Run& run, const std::string& script_path) {
    run.say(
        formatted(run.options.dry_run
                      ? tr("an earlier kest-restore put every original back: would remove what is left of %s, %s "
                           "and the record")
                      : tr("an earlier kest-restore put every original back: remove what is left of %s, %s and "
                           "the record"),
                  BACKUP_DIR, SCRIPT_NAME));
    // Comes before finish_removal, which writes and deletes without asking for the dry run.
    if (run.options.dry_run) return;
    RemovalPlan removal;
    std::string problem;
    // The record is not read, only looked for: finish_removal asks no more than whether the state
    // is RECORD_MISSING. A file that is there is called usable so that it gets deleted, whatever
    // it holds.
    removal.record_path = record_path_of(run.dir, &problem);
    removal.record_state = !removal.record_path.empty() && host_kind(removal.record_path) == HOST_FILE
                               ? RECORD_USABLE
                               : RECORD_MISSING;
    std::string backups;
    std::vector<std::string> names;
    // BACK_KES may be gone already; `names` is then empty and finish_removal goes straight on to
    // the record.
    if (host_locate((run.dir + "/" + BACKUP_DIR).c_str(), &backups) && host_kind(backups) == HOST_DIRECTORY)
        host_list_directory(backups, &names);
    if (!finish_removal(run, removal, script_path, backups, names))
        run.failure(formatted(tr("not all of %s, %s and the record could be removed"), BACKUP_DIR, SCRIPT_NAME));
}

}  // namespace

// The type lets a signal handler write it and the loops see the change. It stands outside the
// unnamed namespace because the header declares it for other files.
volatile sig_atomic_t restore_stop_signal = 0;

// Reads the script, plans, copies, and only then removes, each step depending on what the earlier
// ones left in `run`. Without a script the plan stays empty and carry_out copies nothing.
int run_restore(const std::string& install_dir, const RestoreOptions& options) {
    Run run{install_dir, options, 0, 0, 0, {}};
    RestoreScript script;
    std::string script_path;
    RestorePlan plan;
    bool finishing = false;
    const bool script_read = read_script(run, &script, &script_path, &finishing);
    if (script_read) {
        // Sums are written by a run that wrote files, so one that had made
        // BACK_KES; a record that cannot be read proves nothing either way.
        RemovalPlan evidence;
        // Read before the plan is made, because it decides whether a wildcard into a missing
        // BACK_KES is a failure or only a note.
        read_record(install_dir, &evidence);
        const bool saves_on_record = evidence.record_state == RECORD_DAMAGED ||
                                     !evidence.record.installed.empty() || !evidence.record.saved.empty();
        plan = plan_restore(install_dir, script, saves_on_record);
    } else {
        run.stay_reasons.push_back(tr("there is no restore script"));
    }
    std::set<std::string> sources;
    carry_out(run, plan, &sources);
    // Without every original back, removing the data disk's files would leave
    // a game that is neither installed nor as it was.
    const bool originals_back = script_read ? run.failed == 0 && plan.failures.empty() : !backups_exist(run);
    // Asked first: the finishing script has no COPY line, so the usual way would take each backup
    // still there for one that no line restores, and would keep it.
    if (options.remove_added && !run.stopped() && finishing) {
        finish_earlier_run(run, script_path);
    } else if (options.remove_added && !run.stopped() && !originals_back) {
        run.say(formatted(tr("nothing is removed: not every original was restored; %s, %s and the record stay"),
                          BACKUP_DIR, SCRIPT_NAME));
    } else if (options.remove_added && !run.stopped()) {
        DiskSource disk;
        disk.given = options.disk_dir;
        const RemovalPlan removal = plan_removal(install_dir, &disk, plan.copies);
        // Counted as a failure, but the plan is still carried out as far as it goes; the count
        // then makes clean_up keep the record for another try.
        if (!removal.no_disk.empty())
            run.failure(
                formatted(tr("--remove-added needs the data disk for what the record holds no checksum of: %s"),
                          removal.no_disk.c_str()));
        remove_added(run, removal);
        // A stop during the removal may have left files unremoved without any reason noted, so the
        // signal must be checked before the record can go.
        if (!run.stopped()) clean_up(run, removal, script_path, sources);
    }
    // Takes the place of the summary. The status follows the shell's custom: SIGINT, number 2,
    // gives 130 and SIGTERM, number 15, gives 143.
    if (run.stopped()) {
        const int signal = restore_stop_signal;
        std::fprintf(
            stderr,
            tr("kest-restore: stopped by signal %d after the file in progress: every file is as it was or "
               "done; run kest-restore again to finish\n"),
            signal);
        return 128 + signal;
    }
    // A full undo in the demo world reads "kest-restore: restored 8, failed 0, removed 59"; the
    // last part appears only with --remove-added.
    std::string summary = formatted(options.dry_run ? tr("kest-restore: would restore %u, failed %u")
                                                    : tr("kest-restore: restored %u, failed %u"),
                                    run.restored, run.failed);
    if (options.remove_added)
        summary += formatted(options.dry_run ? tr(", would remove %u") : tr(", removed %u"), run.removed);
    run.say(summary);
    return run.failed == 0 ? 0 : 1;
}
