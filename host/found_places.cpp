// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/found_places.h"

#include "host/data_disk_search.h"
#include "host/files/drives.h"
#include "host/files/formatted.h"
#include "host/files/setting_text.h"
#include "host/files/translation.h"

namespace {

// Puts the data disk's place and drive C:'s folder into one translated line; the drive's part is
// there even without a disk. Drives count from A as 0, so C is 2.
constexpr int8_t DRIVE_C = 2;

}  // namespace

std::string found_places() {
    const std::string* c = drive_root(DRIVE_C);
    std::string drive = c != nullptr ? formatted(tr("C: %s"), home_shortened(*c).c_str()) : tr("no drive C:");
    if (data_disk_place().empty()) return drive;
    return formatted(tr("disk %s"), home_shortened(data_disk_place()).c_str()) + ", " + drive;
}
