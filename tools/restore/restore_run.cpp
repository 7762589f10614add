// SPDX-License-Identifier: GPL-2.0-or-later
#include "tools/restore/restore_run.h"

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <set>
#include <vector>

#include "files/file_services.h"
#include "host/files/directories.h"
#include "host/files/operation_log.h"
#include "host/files/translation.h"
#include "tools/restore/file_bytes.h"
#include "tools/restore/removal_plan.h"
#include "tools/restore/restore_plan.h"
#include "tools/restore/safe_copy.h"

namespace {

std::string parent_of(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
}

// `format` with one %s.
std::string formatted(const char* format, const std::string& text) {
    const int size = std::snprintf(nullptr, 0, format, text.c_str());
    std::string out(size > 0 ? static_cast<size_t>(size) : 0, '\0');
    std::snprintf(out.data(), out.size() + 1, format, text.c_str());
    return out;
}

constexpr const char* SCRIPT_NAME = "restkes.bat";
constexpr const char* BACKUP_DIR = "BACK_KES";
constexpr const char* INSTALLER_TEMPORARY = "BACKUP.TMP";
constexpr const char* INSTALLER_SCRIPT_TEMPORARY = "new-restkes.bat";
// What the script holds once every original is back and the rest is being
// removed: a run started again finishes the removal instead of looking for
// backups that are gone. DOS passes over it.
constexpr const char* FINISHING_SCRIPT =
    "REM kest-restore: every original is back; what is left of the installation is being removed\r\n";

struct Run {
    const std::string& dir;
    const RestoreOptions& options;
    uint32_t restored = 0;
    uint32_t failed = 0;
    uint32_t removed = 0;
    std::vector<std::string> stay_reasons;  // why BACK_KES, the script and the record stay

    std::string shown(const std::string& path) const { return shown_path(dir, path); }

    void failure(const std::string& text) {
        std::fprintf(stderr, "kest-restore: %s\n", text.c_str());
        ++failed;
    }
    void line_failure(uint32_t line, const std::string& text) {
        failure(line == 0 ? std::string(SCRIPT_NAME) + ": " + text
                          : std::string(SCRIPT_NAME) + " line " + std::to_string(line) + ": " + text);
    }
    void say(const std::string& text) const { std::printf("%s\n", text.c_str()); }
    void progress(const std::string& text) const {
        if (options.progress) {
            say(text);
            std::fflush(stdout);
        }
    }
    std::string would(const char* verb) const { return options.dry_run ? std::string("would ") + verb : verb; }
    bool stopped() const { return restore_stop_signal != 0; }
};

bool read_script(Run& run, RestoreScript* script, std::string* script_path, bool* finishing) {
    std::vector<uint8_t> bytes;
    if (!host_locate((run.dir + "/" + SCRIPT_NAME).c_str(), script_path) || host_kind(*script_path) != HOST_FILE) {
        run.failure("there is no restore script " + std::string(SCRIPT_NAME) + " in " + run.dir);
        return false;
    }
    if (!read_whole_file(*script_path, &bytes, SCRIPT_MAX_BYTES + 1)) {
        // Larger than the reader takes: read its start only.
        if (!read_whole_file(*script_path, &bytes, UINT32_MAX)) {
            run.failure(run.shown(*script_path) + " cannot be read");
            return false;
        }
    }
    *script = read_restore_script(bytes);
    *finishing = std::string(bytes.begin(), bytes.end()) == FINISHING_SCRIPT;
    return true;
}

void carry_out(Run& run, const RestorePlan& plan, std::set<std::string>* sources) {
    for (const LineProblem& problem : plan.failures) run.line_failure(problem.line, problem.why);
    for (const LineProblem& note : plan.notes)
        run.say(std::string(SCRIPT_NAME) + " line " + std::to_string(note.line) + ": " + note.why);
    for (const PlannedCopy& copy : plan.copies) {
        sources->insert(copy.from);
        if (run.stopped()) return;
        if (run.options.dry_run) {
            run.say("would restore " + run.shown(copy.to) + " from " + run.shown(copy.from));
            ++run.restored;
            continue;
        }
        std::string why;
        if (safe_copy(copy.from, copy.to, &why)) {
            ++run.restored;
            run.progress("restored " + run.shown(copy.to));
        } else {
            run.line_failure(copy.line, run.shown(copy.to) + " is not restored: " + why);
        }
    }
    if (!plan.failures.empty() || run.failed > 0) run.stay_reasons.push_back("not every original was restored");
}

void remove_added(Run& run, const RemovalPlan& removal) {
    if (removal.record_state != RECORD_USABLE) {
        run.say("nothing is removed: " + removal.record_problem);
        run.stay_reasons.push_back(removal.record_state == RECORD_DAMAGED ? "the record is damaged"
                                                                          : "there is no record");
    }
    for (const std::string& name : removal.candidates)
        run.say("candidate " + name + ": the data disk's file, but the record cannot say it was added");
    if (!removal.candidates.empty() && removal.record_state == RECORD_USABLE)
        run.stay_reasons.push_back("the record does not name every file of the data disk");
    for (const std::string& problem : removal.problems) run.failure(problem);
    for (const std::string& kept : removal.kept) run.say(run.would("keep") + " " + kept);
    if (!removal.kept.empty()) run.stay_reasons.push_back("added files were kept");
    // Names removed from a directory may come back after a power cut until
    // it is synced: the script and the record that name them go after that.
    std::set<std::string> changed;
    const auto made_durable = [&] {
        for (const std::string& dir : changed) {
            if (host_sync_directory(dir)) continue;
            run.failure(formatted(tr("%s: what was removed from it cannot be made durable"), run.shown(dir)));
            run.stay_reasons.push_back("not every added file was removed");
        }
    };
    for (const std::string& path : removal.files) {
        if (run.stopped()) {
            made_durable();
            return;
        }
        if (run.options.dry_run) {
            run.say("would remove " + run.shown(path));
            ++run.removed;
        } else if (delete_file(path.c_str()) == 0) {
            changed.insert(parent_of(path));
            ++run.removed;
            run.progress("removed " + run.shown(path));
        } else {
            run.failure(run.shown(path) + " cannot be removed");
            run.stay_reasons.push_back("not every added file was removed");
        }
    }
    for (const std::string& path : removal.directories) {
        if (run.stopped()) {
            made_durable();
            return;
        }
        std::vector<std::string> names;
        const bool empty = host_list_directory(path, &names) && names.empty();
        if (!empty) {
            run.say(run.would("keep") + " the directory " + run.shown(path) + ": it is not empty");
            run.stay_reasons.push_back(run.shown(path) + " is not empty");
        } else if (run.options.dry_run) {
            run.say("would remove the directory " + run.shown(path));
        } else if (host_remove_directory(path)) {
            changed.insert(parent_of(path));
            run.progress("removed the directory " + run.shown(path));
        } else {
            run.failure("the directory " + run.shown(path) + " cannot be removed");
            run.stay_reasons.push_back(run.shown(path) + " is still there");
        }
    }
    made_durable();
}

// The installer's own things go last, once the game is as it was before:
// the script first says so, then BACK_KES and the record go, and the script
// last, so that a run stopped at any point is finished by the next one.
bool finish_removal(Run& run, const RemovalPlan& removal, const std::string& script_path,
                    const std::string& backups, const std::vector<std::string>& names) {
    std::string why;
    const std::string finishing = FINISHING_SCRIPT;
    if (!script_path.empty() && host_kind(script_path) == HOST_FILE &&
        !safe_write({reinterpret_cast<const uint8_t*>(finishing.data()), finishing.size()}, script_path, &why)) {
        run.failure(run.shown(script_path) + " cannot be written: " + why);
        return false;
    }
    bool gone = true;
    for (const std::string& name : names) gone = delete_file((backups + "/" + name).c_str()) == 0 && gone;
    gone = (backups.empty() || host_kind(backups) != HOST_DIRECTORY || host_remove_directory(backups)) && gone;
    // The record outlives BACK_KES, and the script outlives both.
    if (!backups.empty()) gone = host_sync_directory(parent_of(backups)) && gone;
    if (!gone || run.stopped()) return gone;
    if (removal.record_state != RECORD_MISSING) {
        gone = std::remove(removal.record_path.c_str()) == 0;
        if (gone) log_operation(LOGGED_REMOVE, removal.record_path);
    }
    std::string leftover;
    if (host_locate((run.dir + "/" + INSTALLER_SCRIPT_TEMPORARY).c_str(), &leftover) &&
        host_kind(leftover) == HOST_FILE)
        delete_file(leftover.c_str());
    if (!script_path.empty() && host_kind(script_path) == HOST_FILE)
        gone = delete_file(script_path.c_str()) == 0 && gone;
    return gone;
}

void clean_up(Run& run, const RemovalPlan& removal, const std::string& script_path,
              const std::set<std::string>& sources) {
    std::string backups;
    std::vector<std::string> names;
    const bool found = host_locate((run.dir + "/" + BACKUP_DIR).c_str(), &backups) &&
                       host_kind(backups) == HOST_DIRECTORY && host_list_directory(backups, &names);
    if (run.failed > 0 && run.stay_reasons.empty()) run.stay_reasons.push_back("something failed");
    const auto made = removal.record.added.find(BACKUP_DIR);
    if (found && removal.record_state == RECORD_USABLE && (made == removal.record.added.end() || !made->second))
        run.stay_reasons.push_back(std::string(BACKUP_DIR) + (made == removal.record.added.end()
                                                                  ? " is not named by the record"
                                                                  : " was there before the first installation"));
    for (const std::string& name : names)
        if (!sources.contains(backups + "/" + name) && name != INSTALLER_TEMPORARY)
            run.stay_reasons.push_back(std::string(BACKUP_DIR) + " holds " + name + ", which no line restores");
    if (!run.stay_reasons.empty()) {
        // Only what is there is said to stay.
        std::vector<std::string> left;
        if (found) left.push_back(BACKUP_DIR);
        if (!script_path.empty() && host_kind(script_path) == HOST_FILE) left.push_back(SCRIPT_NAME);
        if (removal.record_state != RECORD_MISSING) left.push_back("the record");
        if (left.empty()) {
            run.say(std::string("nothing of an installation is left here: no ") + BACKUP_DIR + ", " + SCRIPT_NAME +
                    " or record");
            return;
        }
        std::string what = left[0];
        for (size_t i = 1; i < left.size(); ++i) what += (i + 1 == left.size() ? " and " : ", ") + left[i];
        std::string why;
        for (const std::string& reason : run.stay_reasons) why += (why.empty() ? "" : "; ") + reason;
        const char* verb = left.size() == 1 ? "stays" : "stay";
        run.say(what + " " + (run.options.dry_run ? std::string("would stay") : verb) + ": " + why);
        return;
    }
    if (run.options.dry_run) {
        run.say(std::string("would remove ") + BACKUP_DIR + ", " + SCRIPT_NAME +
                " and the record: the directory is then as it was before the first installation");
        return;
    }
    if (!finish_removal(run, removal, script_path, backups, names)) {
        run.failure("not all of " + std::string(BACKUP_DIR) + ", " + SCRIPT_NAME +
                    " and the record could be removed");
        return;
    }
    run.say(std::string("removed ") + BACKUP_DIR + ", " + SCRIPT_NAME +
            " and the record: the directory is as it was before the first installation");
}

bool backups_exist(const Run& run) {
    std::string backups;
    return host_locate((run.dir + "/" + BACKUP_DIR).c_str(), &backups) && host_kind(backups) == HOST_DIRECTORY;
}

// A run stopped while it removed what was left: the originals are back and
// the added files gone, so only the rest is removed.
void finish_earlier_run(Run& run, const std::string& script_path) {
    run.say("an earlier kest-restore put every original back: " + run.would("remove") + " what is left of " +
            BACKUP_DIR + ", " + SCRIPT_NAME + " and the record");
    if (run.options.dry_run) return;
    RemovalPlan removal;
    std::string problem;
    removal.record_path = record_path_of(run.dir, &problem);
    removal.record_state = !removal.record_path.empty() && host_kind(removal.record_path) == HOST_FILE
                               ? RECORD_USABLE
                               : RECORD_MISSING;
    std::string backups;
    std::vector<std::string> names;
    if (host_locate((run.dir + "/" + BACKUP_DIR).c_str(), &backups) && host_kind(backups) == HOST_DIRECTORY)
        host_list_directory(backups, &names);
    if (!finish_removal(run, removal, script_path, backups, names))
        run.failure("not all of " + std::string(BACKUP_DIR) + ", " + SCRIPT_NAME +
                    " and the record could be removed");
}

}  // namespace

volatile sig_atomic_t restore_stop_signal = 0;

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
        read_record(install_dir, &evidence);
        const bool saves_on_record = evidence.record_state == RECORD_DAMAGED ||
                                     !evidence.record.installed.empty() || !evidence.record.saved.empty();
        plan = plan_restore(install_dir, script, saves_on_record);
    } else {
        run.stay_reasons.push_back("there is no restore script");
    }
    std::set<std::string> sources;
    carry_out(run, plan, &sources);
    // Without every original back, removing the data disk's files would leave
    // a game that is neither installed nor as it was.
    const bool originals_back = script_read ? run.failed == 0 && plan.failures.empty() : !backups_exist(run);
    if (options.remove_added && !run.stopped() && finishing) {
        finish_earlier_run(run, script_path);
    } else if (options.remove_added && !run.stopped() && !originals_back) {
        run.say(std::string("nothing is removed: not every original was restored; ") + BACKUP_DIR + ", " +
                SCRIPT_NAME + " and the record stay");
    } else if (options.remove_added && !run.stopped()) {
        DiskSource disk;
        disk.given = options.disk_dir;
        const RemovalPlan removal = plan_removal(install_dir, &disk, plan.copies);
        if (!removal.no_disk.empty())
            run.failure("--remove-added needs the data disk for what the record holds no checksum of: " +
                        removal.no_disk);
        remove_added(run, removal);
        if (!run.stopped()) clean_up(run, removal, script_path, sources);
    }
    if (run.stopped()) {
        const int signal = restore_stop_signal;
        std::fprintf(stderr,
                     "kest-restore: stopped by signal %d after the file in progress: every file is as it was or "
                     "done; run kest-restore again to finish\n",
                     signal);
        return 128 + signal;
    }
    std::string summary = (options.dry_run ? "kest-restore: would restore " : "kest-restore: restored ") +
                          std::to_string(run.restored) + ", failed " + std::to_string(run.failed);
    if (options.remove_added)
        summary += ", " + std::string(options.dry_run ? "would remove " : "removed ") +
                   std::to_string(run.removed);
    run.say(summary);
    return run.failed == 0 ? 0 : 1;
}
