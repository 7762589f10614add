// SPDX-License-Identifier: GPL-2.0-or-later
// The one command-line switch: N turns the backups and the restore script off.
#pragma once

// Any argument that starts with '-' or '/' and holds an 'N' or 'n' after that
// character clears backup_enabled; everything else is ignored silently.
void read_command_line(int argc, char** argv);
