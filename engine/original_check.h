// SPDX-License-Identifier: GPL-2.0-or-later
// Whether the original game is installed where the user said: its map files
// are counted in the install directory's "data" directory.
#pragma once
#include <cstdint>

constexpr uint8_t MAPS_REQUIRED = 59;  // found maps for success; missing maps for "not installed"
constexpr uint8_t LAST_MAP_NUMBER = 100;

// Sets STATE_INSTALLING, STATE_ORIGINAL_MISSING or STATE_ORIGINAL_INCOMPLETE,
// presenting a frame with the check bar after each map file it tests. On
// success with backups enabled it starts the restore script.
void check_original_install();
