// SPDX-License-Identifier: GPL-2.0-or-later
// The installer's four screen data files, unpacked.
#pragma once
#include "tools/mkdemo/game_content.h"

struct ScreenFiles {
    Bytes palette;        // data/mpalette.dat: 768 bytes of 6-bit intensities
    Bytes pointer_data;   // data/mpointer.dat (stored packed)
    Bytes pointer_table;  // data/mpointer.tab
    Bytes title;          // data/mtit.dat: 320 x 200 indices (stored packed)
};

ScreenFiles build_screen_files(uint64_t seed);
