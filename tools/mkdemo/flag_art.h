// SPDX-License-Identifier: GPL-2.0-or-later
// The two flags of the title screen, each painted to fill exactly its box.
#pragma once
#include "tools/mkdemo/picture.h"

constexpr Box ENGLISH_FLAG_BOX{13, 61, 53, 38};
constexpr Box FRENCH_FLAG_BOX{13, 147, 53, 38};

// The Union flag: blue field, white saltire with the red saltire
// counterchanged, white-bordered red cross.
void draw_union_flag(Picture& picture, Box box);
// The tricolour: blue, white, red; for an odd split the outer bands get the
// extra pixels alike (53 pixels: 18, 17, 18).
void draw_tricolour(Picture& picture, Box box);
// Band widths of the tricolour for a box `width` pixels wide.
void tricolour_bands(int width, int* blue, int* white, int* red);
