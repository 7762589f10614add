// SPDX-License-Identifier: GPL-2.0-or-later
// The data disk, for what the record holds no checksum of: found only when
// it is needed, the way the installer finds it (KEST_DISK, the current
// directory, the one place under the mount points that holds it, the one
// floppy image of the DOSBox configuration's imgmount A or B lines).
#pragma once
#include <string>

struct DiskSource {
    std::string given;  // KEST_DISK, or empty
    bool looked = false;
    std::string dir;  // holds datadisk/; empty when none was found
    std::string why;  // why none was found
};

// The data disk's directory, looked for on the first call; nullptr (with
// `source->why` saying why) when there is none.
const std::string* disk_dir(DiskSource* source);
