// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/files/settings.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "files/drive_state.h"
#include "host/files/absolute_path.h"
#include "host/files/directory_sync.h"
#include "host/files/drives.h"
#include "host/files/faults.h"
#include "host/files/handles.h"
#include "host/files/written_sums.h"
#include "host/files/paths.h"
#include "host/files/program_name.h"
#include "host/files/translation.h"

// Clears what an earlier start left in the process, then reads the drive mapping, the fault plan
// and the test pause, in that order. The first one refused ends the start: one line goes to
// stderr, the drive state is reset to NO_DRIVE and 2 is returned. Only when all three are accepted
// is the platform's start drive set.
int host_files_start() {
    close_all_handles();
    written_sums_reset();
    forget_listings();
    forget_process_directory();
    forget_deferred_names();
    set_critical_error_handler(nullptr);
    std::string refused;
    if (!load_drives(&refused) || !load_fault_plan(std::getenv("KEST_FAULTS"), &refused)) {
        std::fprintf(stderr, "%s\n", refused.c_str());
        reset_drive_state(NO_DRIVE);
        return 2;
    }
    if (!load_test_pause(std::getenv("KEST_TEST_PAUSE"))) {
        std::fprintf(stderr, tr("%s: KEST_TEST_PAUSE must be OP:GLOB\n"), program_name());
        reset_drive_state(NO_DRIVE);
        return 2;
    }
    reset_drive_state(platform_start_drive());
    return 0;
}
