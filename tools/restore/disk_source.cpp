// SPDX-License-Identifier: GPL-2.0-or-later
#include "tools/restore/disk_source.h"

#include "host/data_disk_search.h"
#include "host/disk_image/mounted_image.h"
#include "host/files/directories.h"
#include "host/files/formatted.h"
#include "host/files/translation.h"

namespace {

bool holds_disk_files(const std::string& dir) {
    std::string found;
    return host_locate((dir + "/datadisk").c_str(), &found) && host_kind(found) == HOST_DIRECTORY;
}

// Runs once per DiskSource: `looked` is set before anything can fail, so a failed search is
// remembered through `why`, and later disk_dir calls neither search nor mount again.
void look(DiskSource* source) {
    source->looked = true;
    if (!source->given.empty()) {
        // A given directory is final: if it fails, `dir` stays empty and the search below is not
        // tried as a fallback.
        if (holds_disk_files(source->given)) source->dir = source->given;
        else source->why = formatted(tr("%s (KEST_DISK) holds no datadisk/"), source->given.c_str());
        return;
    }
    // The installer's own search, so that the disk it found by itself is
    // found again; only the process's directory stays where it is.
    const UnnamedDataDisk found = look_for_data_disk();
    switch (found.place) {
    case DISK_HERE:
    case DISK_MOUNTED: source->dir = found.path; return;
    case DISK_IMAGE:
        if (std::string why; mount_disk_image(found.path, &why)) {
            leave_image_directory();
            source->dir = image_data_disk_directory();
            return;
        } else {
            source->why = formatted(tr("%s (the floppy image of %s, line %u): %s"), found.path.c_str(),
                                    found.config_file.c_str(), found.config_line, why.c_str());
        }
        break;
    case DISK_NONE:
    case DISK_SEVERAL: source->why = found.why; break;
    }
    // Reached only when no disk was found, since both successes return from inside the switch. A
    // failed mount breaks out instead, so its reason gets this hint too.
    source->why += tr(" (start in the data disk's directory, or set KEST_DISK=/path/to/disk)");
}

}  // namespace

const std::string* disk_dir(DiskSource* source) {
    if (!source->looked) look(source);
    // The pointer is into `source` itself, so it is good only while that object lives.
    return source->dir.empty() ? nullptr : &source->dir;
}
