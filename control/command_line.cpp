// SPDX-License-Identifier: GPL-2.0-or-later
#include "control/command_line.h"

#include "state/installer_state.h"

// Can only clear the shared backup_enabled, never set it.
void read_command_line(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        // Empty arguments stop here too; their arg + 1 lies past the terminator.
        if (arg[0] != '-' && arg[0] != '/') continue;
        for (const char* c = arg + 1; *c != 0; ++c)
            if (*c == 'N' || *c == 'n') backup_enabled = false;
    }
}
