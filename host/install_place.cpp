// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/install_place.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include "engine/backup.h"
#include "files/dos_path.h"
#include "host/files/paths.h"

// Answers questions about the install directory straight from the host's file system. A DOS path
// is first turned into a host path, and the other lookups take that path, where an empty one
// counts as nothing found.
std::string host_path_of(const char* dos_path) {
    FilePath parsed;
    HostPath host;
    if (!parse_dos_path(dos_path, &parsed) || !resolve_path(parsed, &host)) return {};
    return host.path;
}

bool host_entry_exists(const std::string& directory, const char* name) {
    return !directory.empty() && !find_in_directory(directory, name).empty();
}

uint32_t count_saved_originals(const std::string& directory) {
    if (directory.empty()) return 0;
    // The name comes back as the host spells it, so it can be joined to the path.
    const std::string found = find_in_directory(directory, BACKUP_DIRECTORY);
    if (found.empty()) return 0;
    const std::string backups = directory + "/" + found;
    DIR* listing = opendir(backups.c_str());
    if (listing == nullptr) return 0;
    uint32_t count = 0;
    while (const dirent* entry = readdir(listing)) {
        struct stat info;
        if (strcasecmp(entry->d_name, BACKUP_TEMPORARY) == 0) continue;
        // Subdirectories, with "." and "..", are not regular files and drop out here.
        if (stat((backups + "/" + entry->d_name).c_str(), &info) == 0 && S_ISREG(info.st_mode)) ++count;
    }
    closedir(listing);
    return count;
}
