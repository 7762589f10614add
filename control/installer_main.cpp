// SPDX-License-Identifier: GPL-2.0-or-later
#include "control/installer_main.h"

#include "control/command_line.h"
#include "control/screen_setup.h"
#include "control/required_files.h"
#include "control/run_installer.h"
#include "resources/resource_list.h"

namespace {

// Runs the installer from start to shutdown in a fixed order: required files, command line,
// display, main loop. A failed file check or display ends it early with START_FAILED.
constexpr int START_FAILED = -1;  // the shell sees 255

}  // namespace

int installer_main(int argc, char** argv) {
    if (check_required_files() != 0) return START_FAILED;
    read_command_line(argc, argv);
    if (!open_display()) {
        // This return skips the shutdown below, so the list is freed here as well.
        free_resource_list(RESOURCE_LIST);
        return START_FAILED;
    }
    run_installer();
    close_display();
    free_resource_list(RESOURCE_LIST);
    return 0;
}
