// SPDX-License-Identifier: GPL-2.0-or-later
#include "engine/disk_space.h"

#include "state/installer_state.h"
#include "state/messages.h"
#include "engine/install_report.h"
#include "files/file_services.h"

namespace {

// 1 for A, or 0 when install_dir starts with no drive letter.
uint16_t install_drive_number() {
    char letter = install_dir[0];
    // Folds a lower-case letter first, so that "c:" and "C:" both give 3.
    if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
    if (letter < 'A' || letter > 'Z' || install_dir[1] != ':') return 0;
    return static_cast<uint16_t>(letter - 'A' + 1);
}

int32_t query_install_space(DiskFree* out) {
    const uint16_t drive = install_drive_number();
    return drive == 0 ? path_free_space(install_dir, out) : disk_free_space(drive, out);
}

}  // namespace

bool has_disk_space(uint32_t needed) {
    DiskFree figures{};
    if (query_install_space(&figures) != 0) {
        report_file_error(MSG_DRIVE_FAULT);
        return false;
    }
    // Widening the first factor keeps the product unsigned: 40000 clusters of 64 sectors of 1024
    // bytes are 2,621,440,000 bytes, which a signed 32-bit value could not hold.
    const uint32_t free_bytes = uint32_t{figures.free_clusters} * figures.sectors_per_cluster *
                                figures.bytes_per_sector;
    return free_bytes > needed;
}

bool room_for(uint32_t needed) {
    if (has_disk_space(needed)) return true;
    // A false answer may also mean a failed query; the check keeps that report from being replaced
    // by a full disk.
    if (!drive_error_raised()) InstallState = STATE_DISK_FULL;
    return false;
}

void report_short_write(uint32_t rest) {
    // When room_for answers false the state is already set, so only a failure not caused by space
    // is reported here.
    if (room_for(rest)) report_unless_raised(MSG_WRITE_ERROR);
}
