// SPDX-License-Identifier: GPL-2.0-or-later
#include "engine/original_check.h"

#include <cstdio>

#include "engine/platform_folder.h"
#include "state/installer_state.h"
#include "engine/restore_script.h"
#include "files/file_services.h"
#include "screen/shapes.h"
#include "screen/back_buffer.h"

namespace {

// Counts map files below install_dir until the outcome is certain and leaves it in InstallState.
// After the directory is claimed, each pass tests one number, redraws the bar and presents a
// frame.
bool map_file_present(uint8_t number) {
    char path[INSTALL_DIR_SIZE];
    const char* format = number < 10 ? "%s/data/map0%d.dat" : "%s/data/map%d.dat";
    std::snprintf(path, sizeof path, format, install_dir, number);
    return file_exists(path) >= 0;
}

void draw_check_bar(uint8_t found) {
    // The bar grows in 171 steps of 2: 50 maps found give 50 * 171 / 59 = 144 steps, a width of
    // 288.
    draw_bar(154, 214, static_cast<uint16_t>(2 * (found * 171 / MAPS_REQUIRED)), 18, 19);
}

}  // namespace

void check_original_install() {
    if (!platform_claim_install_dir(install_dir)) return;
    uint8_t found = 0;
    uint8_t missing = 0;
    uint8_t number = 1;
    while (found < MAPS_REQUIRED) {
        // With no maps at all, 59 misses decide before number 100 is reached.
        if (missing >= MAPS_REQUIRED) {
            InstallState = STATE_ORIGINAL_MISSING;
            return;
        }
        if (missing >= 2 && number > LAST_MAP_NUMBER) {
            InstallState = STATE_ORIGINAL_INCOMPLETE;
            return;
        }
        if (map_file_present(number)) {
            ++found;
        } else {
            ++missing;
        }
        draw_check_bar(found);
        ++number;
        present_frame();
    }
    InstallState = STATE_INSTALLING;
    // Comes after the state is set, because a failed header write can replace it with
    // STATE_FILE_ERROR.
    if (backup_enabled) write_restore_header();
}
