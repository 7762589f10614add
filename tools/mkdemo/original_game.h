// SPDX-License-Identifier: GPL-2.0-or-later
// A stand-in original installation: the 59 map files the check counts, and
// originals of some of the files the data disk replaces.
#pragma once
#include <vector>

#include "tools/mkdemo/demo_file.h"

constexpr int ORIGINAL_MAP_COUNT = 59;

// Names are paths below the install directory ("DATA/MAP01.DAT"); none is packed.
std::vector<DemoFile> original_game_files(uint64_t seed);
