// SPDX-License-Identifier: GPL-2.0-or-later
#include "files/drive_state.h"

// Holds the drive state shared by the path parser, which reads it, and change_directory.
int8_t current_drive = NO_DRIVE;
char drive_directory[DRIVE_COUNT][FILE_PATH_SIZE] = {};

void reset_drive_state(int8_t drive) {
    for (auto& directory : drive_directory) directory[0] = '\0';
    current_drive = drive;
}
