// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/files/directories.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include "files/dos_path.h"
#include "host/disk_image/mounted_image.h"
#include "host/files/beneath.h"
#include "host/files/directory_sync.h"
#include "host/files/drives.h"
#include "host/files/faults.h"
#include "host/files/operation_log.h"
#include "host/files/paths.h"

// Answers questions about whole host directories and removes or syncs them, for paths on the real
// file system or, when looking, inside a mounted disk image. Looking, listing and removing ask the
// fault plan first, so a planned failure ends them before the disk is touched. host_kind and
// host_list_directory then try the image and go to the host only if the path is not in it. Changes
// go through the confinement of the path's drive, while host_locate and host_canonical_parent only
// work out where a path leads.
HostKind host_kind(const std::string& path) {
    if (const int planned = planned_failure(FAULT_STAT, path))
        return planned == ENOENT ? HOST_MISSING : HOST_UNREADABLE;
    uint32_t node = NO_NODE;
    std::string found;
    if (image_lookup(path, &node, &found)) {
        if (node == NO_NODE) return HOST_MISSING;
        return mounted_volume()->nodes[node].directory ? HOST_DIRECTORY : HOST_FILE;
    }
    struct stat info;
    if (stat(path.c_str(), &info) != 0)
        return errno == ENOENT || errno == ENOTDIR ? HOST_MISSING : HOST_UNREADABLE;
    if (S_ISDIR(info.st_mode)) return HOST_DIRECTORY;
    return S_ISREG(info.st_mode) ? HOST_FILE : HOST_OTHER;
}

bool host_list_directory(const std::string& path, std::vector<std::string>* names) {
    names->clear();
    if (planned_failure(FAULT_OPEN, path) != 0) return false;
    uint32_t node = NO_NODE;
    std::string found;
    if (image_lookup(path, &node, &found)) {
        // A missing name and a plain file both count as a directory that cannot be read.
        if (node == NO_NODE || !mounted_volume()->nodes[node].directory) return false;
        for (const uint32_t child : mounted_volume()->nodes[node].children)
            names->push_back(mounted_volume()->nodes[child].name);
        std::sort(names->begin(), names->end());
        return true;
    }
    DIR* listing = opendir(path.c_str());
    if (listing == nullptr) return false;
    while (const dirent* entry = readdir(listing)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names->push_back(name);
    }
    closedir(listing);
    // readdir gives no fixed order; sorting makes the host's listing agree with the image's.
    std::sort(names->begin(), names->end());
    return true;
}

bool host_remove_directory(const std::string& path) {
    if (planned_failure(FAULT_REMOVE, path) != 0) return false;
    Confined where;
    // Confined as a write, so the drive's root limits the path even outside the game's folder.
    if (!confine(path, drive_holding(path), true, &where)) return false;
    std::string name;
    const int parent = parent_confined(where, &name);
    if (parent < 0) {
        if (errno == EXDEV) say_leads_outside(path, where);
        return false;
    }
    forget_listings();
    // Removing by name in the opened parent keeps the confinement: the directory's path is not
    // looked up again. A directory that still has entries makes the call fail.
    const bool removed = unlinkat(parent, name.c_str(), AT_REMOVEDIR) == 0;
    close(parent);
    if (removed) log_operation(LOGGED_RMDIR, path);
    return removed;
}

bool host_sync_directory(const std::string& path) { return sync_directory(path, drive_holding(path)).ok; }

bool host_locate(const char* path, std::string* out) {
    FilePath parsed;
    HostPath host;
    // `out` is left alone unless the path both parses and resolves.
    if (!parse_dos_path(path, &parsed) || !resolve_path(parsed, &host)) return false;
    *out = host.path;
    return true;
}

bool host_canonical_parent(const std::string& path, std::string* out) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return false;
    const std::string name = path.substr(slash + 1);
    const std::string parent = slash == 0 ? "/" : path.substr(0, slash);
    char canonical[PATH_MAX];
    if (realpath(parent.c_str(), canonical) == nullptr) return false;
    // There is no last name to keep here. "/a/L/" with L linking to "/b" yields "/b", while a path
    // ending in ".." returns false although `out` has been written.
    if (name.empty() || name == "." || name == "..") {
        *out = canonical;
        return name.empty() || name == ".";
    }
    // With the same link "/a/L/X" becomes "/b/X". For the root the base is dropped, giving "/X"
    // and not "//X".
    const std::string base = canonical;
    *out = (base == "/" ? "" : base) + "/" + name;
    return true;
}
