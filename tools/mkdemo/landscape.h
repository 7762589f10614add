// SPDX-License-Identifier: GPL-2.0-or-later
// The dusk landscape behind everything: sky, stars, the setting sun, three ridges.
#pragma once
#include <cstdint>

#include "tools/mkdemo/picture.h"

constexpr int HORIZON_ROW = 156;  // the sky's gradient ends here

void paint_sky(Picture& picture);
void paint_stars(Picture& picture, uint64_t seed);
void paint_sun(Picture& picture, Point centre, int radius);
void paint_ridges(Picture& picture, uint64_t seed, int sun_x);
