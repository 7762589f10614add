// SPDX-License-Identifier: GPL-2.0-or-later
#include "tools/restore/removal_plan.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <set>

#include "engine/install_record.h"
#include "engine/manifest.h"
#include "host/files/directories.h"
#include "tools/restore/file_bytes.h"
#include "tools/restore/record_names.h"
#include "host/files/formatted.h"
#include "host/files/translation.h"

// Sorts the manifest's destinations into files that may go, files kept with a reason, and
// candidates the record cannot vouch for. plan_removal starts with read_record, which sets the
// record's state; added_by_record then turns that state and the record's entry for a name into
// added, there before or not known. A recorded checksum settles an added file by itself; otherwise
// the file is compared with what the data disk's copy becomes once installed. The outcome is only
// gathered in the RemovalPlan, and nothing is deleted here.
void read_record(const std::string& install_dir, RemovalPlan* plan) {
    // With no path the state keeps its default, RECORD_MISSING, and record_problem already holds
    // the reason.
    plan->record_path = record_path_of(install_dir, &plan->record_problem);
    if (plan->record_path.empty()) return;
    // Only a regular file of its own is read: never through a link, never a
    // FIFO to block on.
    const int fd = open(plan->record_path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    struct stat info;
    // fstat asks about the opened descriptor, not the path, so the file checked is the very one
    // read below.
    if (fd < 0 || fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        // O_NOFOLLOW makes open fail with ELOOP on a link, so a link counts as damaged, like a
        // directory or FIFO that did open. errno is looked at only when open failed, and before
        // close could change it.
        const bool other = fd >= 0 || errno == ELOOP;
        if (fd >= 0) close(fd);
        plan->record_state = other ? RECORD_DAMAGED : RECORD_MISSING;
        plan->record_problem = formatted(other ? tr("the record %s is no regular file")
                                               : tr("there is no record of this directory (%s)"),
                                         plan->record_path.c_str());
        return;
    }
    std::vector<uint8_t> text;
    uint8_t block[4096];
    ssize_t got;
    // A read broken off by a signal is tried again; got is -1 then, which is why the insert is
    // guarded.
    while ((got = read(fd, block, sizeof block)) > 0 || (got < 0 && errno == EINTR))
        if (got > 0) text.insert(text.end(), block, block + got);
    close(fd);
    std::string problem;
    // A record the power took before its first line was durable: nothing
    // was installed on its word.
    if (text.empty()) {
        plan->record_state = RECORD_MISSING;
        plan->record_problem = "there is no record of this directory (" + plan->record_path + ")";
        return;
    }
    if (!parse_record(text, &plan->record, &problem)) {
        plan->record_state = RECORD_DAMAGED;
        plan->record_problem = formatted(tr("the record %s is damaged: %s"), plan->record_path.c_str(),
                                         problem.c_str());
    } else if (plan->record.dir != install_dir) {
        // A sound record of another directory is refused too, since its names and sums say nothing
        // about this one.
        plan->record_state = RECORD_DAMAGED;
        plan->record_problem = formatted(tr("the record %s is that of %s"), plan->record_path.c_str(),
                                         plan->record.dir.c_str());
    } else {
        plan->record_state = RECORD_USABLE;
    }
}

namespace {

// 1 added, 0 there before, -1 not known.
int added_by_record(const RemovalPlan& plan, const std::string& name) {
    // Without a usable record no name counts as added, so nothing can reach plan.files or
    // plan.directories.
    if (plan.record_state != RECORD_USABLE) return -1;
    const auto found = plan.record.added.find(name);
    // A name the record lacks gives -1, not 0: plan_removal passes over a 0, but still compares a
    // -1 with the data disk and may list it as a candidate.
    return found == plan.record.added.end() ? -1 : found->second ? 1 : 0;
}

}  // namespace

std::string record_path_of(const std::string& install_dir, std::string* problem) {
    std::string directory;
    if (!record_directory(&directory, problem)) return "";
    return directory + "/" + record_file_name(install_dir);
}

RemovalPlan plan_removal(const std::string& install_dir, DiskSource* disk,
                         const std::vector<PlannedCopy>& restores) {
    RemovalPlan plan;
    read_record(install_dir, &plan);
    std::set<std::string> restored;
    for (const PlannedCopy& copy : restores) restored.insert(copy.to);
    std::set<std::string> seen;
    for (const InstallEntry& entry : InstallManifest) {
        // The loop goes on past an end marker, so entries behind one are planned as well.
        if (is_end_marker(entry)) continue;
        char name_text[64];
        destination_name(entry, name_text);
        const std::string name = name_text;
        // When several entries share a destination, the first one decides, with its own
        // source_path and packed flag.
        if (!seen.insert(name).second) continue;
        std::string path;
        if (!host_locate((install_dir + "/" + host_form(name)).c_str(), &path)) continue;
        const HostKind kind = host_kind(path);
        const int added = added_by_record(plan, name);
        if (is_directory_entry(entry)) {
            // The backup directory goes last, with the script and the record.
            if (kind == HOST_DIRECTORY && added == 1 && name != "BACK_KES") plan.directories.push_back(path);
            continue;
        }
        // Passed over without a word: what is not a file now, what the restore will write, and
        // what was there before the install.
        if (kind != HOST_FILE || restored.contains(path) || added == 0) continue;
        std::vector<uint8_t> installed;
        const auto sum = plan.record.installed.find(name);
        // This branch always ends in continue, so a file with a recorded checksum never causes a
        // search for the data disk.
        if (added == 1 && sum != plan.record.installed.end()) {
            if (!read_whole_file(path, &installed)) {
                plan.problems.push_back(formatted(tr("%s cannot be read"), host_form(name).c_str()));
            } else if (sum_of_bytes(installed) == sum->second) {
                plan.files.push_back(path);
            } else {
                plan.kept.push_back(formatted(tr("%s: changed since it was installed"), host_form(name).c_str()));
            }
            continue;
        }
        const std::string* disk_files = disk_dir(disk);
        if (disk_files == nullptr) {
            // A file of unknown origin gets no line of its own here; no_disk alone tells that the
            // check was left out.
            plan.no_disk = disk->why;
            if (added == 1)
                plan.kept.push_back(formatted(
                    tr("%s: the record holds no checksum of it, and without the data disk it cannot be checked"),
                    host_form(name).c_str()));
            continue;
        }
        std::vector<uint8_t> disk_version;
        const std::string source = *disk_files + "/" + trimmed(entry.source_path);
        if (!installed_form(source, entry.packed == 1, &disk_version)) {
            if (added == 1)
                plan.kept.push_back(formatted(tr("%s: the data disk's %s cannot be read"), host_form(name).c_str(),
                                              source.c_str()));
            continue;
        }
        if (!read_whole_file(path, &installed)) {
            plan.problems.push_back(formatted(tr("%s cannot be read"), host_form(name).c_str()));
            continue;
        }
        // An added file goes if it is the same and is kept if it differs. One of unknown origin
        // becomes a candidate if it is the same and is otherwise dropped from the plan.
        const bool same = installed == disk_version;
        if (added == 1 && same) {
            plan.files.push_back(path);
        } else if (added == 1) {
            plan.kept.push_back(formatted(tr("%s: changed since it was installed"), host_form(name).c_str()));
        } else if (same) {
            plan.candidates.push_back(host_form(name));
        }
    }
    return plan;
}
