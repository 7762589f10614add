// SPDX-License-Identifier: GPL-2.0-or-later
// The current drive and the current directory of every drive, as DOS keeps them.
#pragma once
#include <cstdint>

#include "files/platform_files.h"

extern int8_t current_drive;  // 0 for A, or NO_DRIVE
// The current directory of each drive below its root, in FilePath form.
extern char drive_directory[DRIVE_COUNT][FILE_PATH_SIZE];

// Every drive back at its root, and `drive` current.
void reset_drive_state(int8_t drive);
