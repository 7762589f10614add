// SPDX-License-Identifier: GPL-2.0-or-later
// A stylised kestrel hovering against the dusk: a dark silhouette, rim-lit from below.
#pragma once
#include "tools/mkdemo/picture.h"

// The silhouette, in pixels from the middle of the body; the icons draw the
// same shapes at other scales.
// The viewer's left wing, long, narrow and pointed, raised as a hovering
// falcon holds it; the right wing is its mirror image.
inline constexpr Point KESTREL_LEFT_WING[] = {{-2, -6},   {-8, -12}, {-15, -16}, {-21, -19}, {-27, -21},
                                              {-23, -15}, {-18, -8}, {-13, -2},  {-7, 2},    {-3, 5}};
// The tail, long and fanned out.
inline constexpr Point KESTREL_TAIL[] = {{-2, 7}, {2, 7}, {7, 20}, {4, 22}, {0, 23}, {-4, 22}, {-7, 20}};

struct Oval {
    Point centre;
    int radius_x;
    int radius_y;
};
// Filled as fill_ellipse fills them: every pixel within the radii of the centre pixel.
inline constexpr Oval KESTREL_BODY_OVAL{{0, 1}, 3, 8};
inline constexpr Oval KESTREL_HEAD_OVAL{{0, -9}, 3, 4};

// `centre` is the middle of the body; the wings span 55 pixels.
void paint_kestrel(Picture& picture, Point centre);
