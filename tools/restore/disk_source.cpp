// SPDX-License-Identifier: GPL-2.0-or-later
#include "tools/restore/disk_source.h"

#include <unistd.h>

#include <vector>

#include "host/data_disk_search.h"
#include "host/files/directories.h"

namespace {

bool holds_disk_files(const std::string& dir) {
    std::string found;
    return host_locate((dir + "/datadisk").c_str(), &found) && host_kind(found) == HOST_DIRECTORY;
}

std::string current_directory() {
    char buffer[4096];
    return getcwd(buffer, sizeof buffer) != nullptr ? std::string(buffer) : std::string(".");
}

void look(DiskSource* source) {
    source->looked = true;
    if (!source->given.empty()) {
        if (holds_disk_files(source->given)) source->dir = source->given;
        else source->why = source->given + " (KEST_DISK) holds no datadisk/";
        return;
    }
    const std::string here = current_directory();
    if (holds_disk_files(here)) {
        source->dir = here;
        return;
    }
    const std::vector<std::string> found = data_disk_candidates(searched_media_roots());
    if (found.size() == 1) {
        source->dir = found[0];
        return;
    }
    source->why = found.empty() ? here + " holds no datadisk/, nor does any place under the mount points"
                                : std::to_string(found.size()) + " data disks are mounted";
    source->why += " (start in the data disk's directory, or set KEST_DISK)";
}

}  // namespace

const std::string* disk_dir(DiskSource* source) {
    if (!source->looked) look(source);
    return source->dir.empty() ? nullptr : &source->dir;
}
