// SPDX-License-Identifier: GPL-2.0-or-later
#include "tools/restore/installation_list.h"

#include <cstdint>
#include <cstdio>
#include <set>
#include <vector>

#include "engine/install_record.h"
#include "engine/manifest.h"
#include "host/files/directories.h"
#include "tools/restore/file_bytes.h"
#include "tools/restore/removal_plan.h"
#include "tools/restore/record_names.h"
#include "host/files/formatted.h"
#include "host/files/translation.h"

namespace {

// Works out what has become of each destination that an installation's record names, prints a line
// for it and ends with a verdict that doubles as the exit status. list_installation reads the
// record and stops if it is not usable; it then walks the manifest, keeps the entries the record
// knows and asks file_state about the files it finds on the host. Listing carries the record and
// the data disk down and the reason for a failed check back up. The states index both STATE_TEXT
// and the counters, so their order must match the texts.
enum FileState : uint8_t { AS_INSTALLED, CHANGED, MISSING, ORIGINAL_BACK, NOT_INSTALLED, UNCHECKED, STATE_COUNT };

// Translated where they are printed.
constexpr const char* STATE_TEXT[STATE_COUNT] = {
    tr_noop("as installed"),
    tr_noop("changed since it was installed"),
    tr_noop("missing"),
    tr_noop("original back in place"),
    tr_noop("not installed (yet)"),
    tr_noop("cannot be checked"),
};

struct Listing {
    const std::string& install_dir;
    const RemovalPlan& plan;  // its record fields
    DiskSource* disk;
    std::string why_unchecked;  // of the last UNCHECKED
};

// The state of a file destination, from the record's sums where it has them,
// else from the data disk.
FileState file_state(Listing& listing, const InstallEntry& entry, const std::string& name,
                     const std::string& path) {
    const Record& record = listing.plan.record;
    const auto installed = record.installed.find(name);
    const auto saved = record.saved.find(name);
    // Something other than a file stands here, such as a directory. Only a recorded sum shows that
    // the file once arrived, so without one it counts as not installed.
    if (host_kind(path) != HOST_FILE) return installed == record.installed.end() ? NOT_INSTALLED : MISSING;
    std::vector<uint8_t> now;
    if (!read_whole_file(path, &now)) {
        listing.why_unchecked = tr("it cannot be read");
        return UNCHECKED;
    }
    const FileSum sum = sum_of_bytes(now);
    // The installed sum goes first, so a file whose two versions are equal counts as installed.
    // When that sum exists and neither matches, the file is CHANGED and the data disk is not
    // asked.
    if (installed != record.installed.end() && sum == installed->second) return AS_INSTALLED;
    if (saved != record.saved.end() && sum == saved->second) return ORIGINAL_BACK;
    if (installed != record.installed.end()) return CHANGED;
    // Recorded by an older build, or before the end of an interrupted run.
    const std::string* disk = disk_dir(listing.disk);
    if (disk == nullptr) {
        listing.why_unchecked = formatted(tr("the record holds no checksum of it, and %s"),
                                          listing.disk->why.c_str());
        return UNCHECKED;
    }
    std::vector<uint8_t> disk_version;
    if (!installed_form(*disk + "/" + trimmed(entry.source_path), entry.packed == 1, &disk_version)) {
        listing.why_unchecked = tr("the data disk's file cannot be read");
        return UNCHECKED;
    }
    if (disk_version == now) return AS_INSTALLED;
    // An added file has no original to compare with. at() throws on an unknown name, so the caller
    // must pass one found in record.added.
    if (record.added.at(name)) return CHANGED;
    std::string copy;
    std::vector<uint8_t> original;
    // The last part of the name: in DATA\MISS39.DAT the backslash is at 4, so the copy starts at 5
    // and gives MISS39.DAT, while MAIN.EXE has none and is taken whole. BACK_KES is thus searched
    // without subdirectories.
    const std::string base = name.substr(name.rfind('\\') == std::string::npos ? 0 : name.rfind('\\') + 1);
    if (host_locate((listing.install_dir + "/BACK_KES/" + base).c_str(), &copy) &&
        read_whole_file(copy, &original))
        return original == now ? ORIGINAL_BACK : CHANGED;
    // A file to be replaced that differs from the data disk's version and has no readable copy in
    // BACK_KES is taken as one the installation had not reached.
    return NOT_INSTALLED;
}

}  // namespace

int list_installation(const std::string& install_dir, DiskSource* disk) {
    RemovalPlan plan;
    read_record(install_dir, &plan);
    if (plan.record_state != RECORD_USABLE) {
        std::printf(tr("not installed or not known: %s\n"), plan.record_problem.c_str());
        return 1;
    }
    Listing listing{install_dir, plan, disk, {}};
    uint32_t counts[STATE_COUNT] = {};
    uint32_t listed = 0;
    std::set<std::string> seen;
    for (const InstallEntry& entry : InstallManifest) {
        if (is_end_marker(entry)) continue;
        char name_text[64];
        destination_name(entry, name_text);
        const std::string name = name_text;
        const auto recorded = plan.record.added.find(name);
        // insert runs only for recorded names and fails on a repeat, so a destination that several
        // manifest entries share is listed and counted once.
        if (recorded == plan.record.added.end() || !seen.insert(name).second) continue;
        const char* how = recorded->second ? tr("added %s: %s") : tr("replaced %s: %s");
        std::string path;
        const bool found = host_locate((install_dir + "/" + host_form(name)).c_str(), &path);
        ++listed;
        if (is_directory_entry(entry)) {
            const bool there = found && host_kind(path) == HOST_DIRECTORY;
            if (!there) ++counts[MISSING];
            std::printf(recorded->second ? tr("added directory %s: %s\n") : tr("existing directory %s: %s\n"),
                        name.c_str(), there ? tr("there") : tr("missing"));
            continue;
        }
        const FileState state = found ? file_state(listing, entry, name, path)
                                      : (plan.record.installed.contains(name) ? MISSING : NOT_INSTALLED);
        ++counts[state];
        std::string said = formatted(how, host_form(name).c_str(), tr(STATE_TEXT[state]));
        if (state == UNCHECKED) said += formatted(tr(": %s"), listing.why_unchecked.c_str());
        std::printf("%s\n", said.c_str());
    }
    // A directory that is there raises listed but no counter, so whole comes from subtraction and
    // not from counts[AS_INSTALLED]. With 69 listed, one changed, one missing and one original
    // back, it is 69 - 3 = 66.
    const uint32_t whole = listed - (counts[CHANGED] + counts[MISSING] + counts[ORIGINAL_BACK] +
                                     counts[NOT_INSTALLED] + counts[UNCHECKED]);
    if (whole == listed) {
        std::printf(tr("installed and intact: all %u destinations as installed\n"), listed);
        return 0;
    }
    std::string verdict;
    const std::pair<FileState, const char*> parts[] = {
        {CHANGED, trn("%u changed", "%u changed", counts[CHANGED])},
        {MISSING, trn("%u missing", "%u missing", counts[MISSING])},
        {ORIGINAL_BACK, trn("%u with the original back", "%u with the original back", counts[ORIGINAL_BACK])},
        {NOT_INSTALLED, trn("%u not installed", "%u not installed", counts[NOT_INSTALLED])},
        {UNCHECKED, trn("%u not checked", "%u not checked", counts[UNCHECKED])}};
    // States with a zero count are left out. At least one is above zero here, since whole differs
    // from listed, so the verdict is not empty.
    for (const auto& [state, what] : parts)
        if (counts[state] > 0) verdict += (verdict.empty() ? "" : ", ") + formatted(what, counts[state]);
    std::printf(tr("not as installed: %s; %u of %u destinations as installed\n"), verdict.c_str(), whole, listed);
    return 1;
}
