// SPDX-License-Identifier: GPL-2.0-or-later
#include "tools/mkdemo/flag_art.h"

#include <cmath>

#include "tools/mkdemo/demo_palette.h"

namespace {

// The Union flag's proportions come from a design 60 units wide; stripes keep
// their widths in pixels on both axes, and the saltire runs corner to corner.
constexpr double DESIGN_UNITS_ACROSS = 60.0;

uint8_t union_colour(double x, double y, double width, double height) {
    const double unit = width / DESIGN_UNITS_ACROSS;
    const double dx = x - width / 2, dy = y - height / 2;
    if (std::fabs(dx) < 3 * unit || std::fabs(dy) < 3 * unit) return UNION_RED;
    if (std::fabs(dx) < 5 * unit || std::fabs(dy) < 5 * unit) return FLAG_WHITE;
    // The arm of the saltire in this quadrant, pointing from the centre to its corner.
    const double arm_x = dx < 0 ? -width / 2 : width / 2;
    const double arm_y = dy < 0 ? -height / 2 : height / 2;
    const double length = std::sqrt(arm_x * arm_x + arm_y * arm_y);
    // Signed distance from the arm's centre line, positive on the side turned a
    // quarter against the clock: the red lies on that side in every arm, which
    // gives the counterchange (broad white uppermost at the hoist).
    const double side = (dx * arm_y - dy * arm_x) / length;
    if (side > 0 && side < 2 * unit) return UNION_RED;
    if (std::fabs(side) < 3 * unit) return FLAG_WHITE;
    return UNION_BLUE;
}

}  // namespace

void draw_union_flag(Picture& picture, Box box) {
    for (int y = 0; y < box.height; ++y) {
        for (int x = 0; x < box.width; ++x) {
            put_pixel(picture, box.left + x, box.top + y, union_colour(x + 0.5, y + 0.5, box.width, box.height));
        }
    }
}

void tricolour_bands(int width, int* blue, int* white, int* red) {
    *white = width / 3;
    *blue = (width - *white) / 2;
    *red = width - *white - *blue;
}

void draw_tricolour(Picture& picture, Box box) {
    int blue = 0, white = 0, red = 0;
    tricolour_bands(box.width, &blue, &white, &red);
    fill_box(picture, {box.left, box.top, blue, box.height}, FRENCH_BLUE);
    fill_box(picture, {box.left + blue, box.top, white, box.height}, FLAG_WHITE);
    fill_box(picture, {box.left + blue + white, box.top, red, box.height}, FRENCH_RED);
}
