// SPDX-License-Identifier: GPL-2.0-or-later
// The title picture: 320 x 200 palette indices, the background of every screen.
#pragma once
#include <cstdint>

#include "tools/mkdemo/picture.h"

// Where the installer draws its texts and bars: kept calm and dark.
constexpr Box TEXT_AREA{77, 60, 174, 66};  // columns 77..250, rows 60..125
constexpr Box PANEL_BOX{70, 55, 188, 82};  // behind it and the bars below it, rim included

void build_title_picture(Picture& picture, uint64_t seed);
