// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/window/geometry.h"

#include <algorithm>
#include <cstdint>

#include "input/mouse.h"

// Sizes the picture and converts between output positions and layout units, all in integers.
// default_scale picks a whole scale for a given area; picture_rect asks picture_scale what an
// actual output can hold, then centres the result. The conversions in both directions work from
// such a rectangle, so they need its width and height to be above zero.
int32_t default_scale(int32_t area_w, int32_t area_h, bool aspect) {
    const int64_t base_h = picture_base_height(aspect);
    int32_t scale = 1;
    // Compared in tenths so that 90 % stays exact.
    while (int64_t{PICTURE_WIDTH} * (scale + 1) * 10 <= int64_t{area_w} * 9 &&
           base_h * (scale + 1) * 10 <= int64_t{area_h} * 9)
        ++scale;
    return scale;
}

int32_t picture_scale(int32_t out_w, int32_t out_h, bool aspect, int32_t fixed_scale) {
    const int64_t base_h = picture_base_height(aspect);
    // Negative sizes count as 0 and so fit no scale. The tighter side decides: 1919 x 1080 with
    // tall pixels gives min(5, 4) = 4.
    const int64_t fits = std::min<int64_t>(std::max(out_w, 0) / PICTURE_WIDTH, std::max(out_h, 0) / base_h);
    if (fixed_scale > 0 && fixed_scale <= fits) return fixed_scale;
    return static_cast<int32_t>(std::min<int64_t>(fits, INT32_MAX));
}

PictureRect picture_rect(int32_t out_w, int32_t out_h, bool aspect, int32_t fixed_scale) {
    const int64_t base_h = picture_base_height(aspect);
    out_w = std::max(out_w, 1);
    out_h = std::max(out_h, 1);
    const int64_t scale = picture_scale(out_w, out_h, aspect, fixed_scale);
    int64_t w;
    int64_t h;
    if (scale > 0) {
        w = PICTURE_WIDTH * scale;
        h = base_h * scale;
    } else if (int64_t{out_w} * base_h <= int64_t{out_h} * PICTURE_WIDTH) {
        // Smaller than one pixel per pixel: no whole scale fits, so the picture shrinks to fit.
        w = out_w;
        // A 300 x 240 output with tall pixels gets 300 * 240 / 320 = 225 rows. The floor of 1
        // keeps a tiny output from producing an empty picture.
        h = std::max<int64_t>(1, out_w * base_h / PICTURE_WIDTH);
    } else {
        h = out_h;
        w = std::max<int64_t>(1, int64_t{out_h} * PICTURE_WIDTH / base_h);
    }
    // An odd leftover puts its extra pixel on the right or at the bottom: 1919 - 1280 = 639 leaves
    // 319 on the left and 320 on the right.
    return PictureRect{static_cast<int32_t>((out_w - w) / 2), static_cast<int32_t>((out_h - h) / 2),
                       static_cast<int32_t>(w), static_cast<int32_t>(h)};
}

static int16_t to_layout(int32_t offset, int32_t extent, int32_t units, int16_t max) {
    if (offset <= 0) return 0;
    // With 640 units over 1280 pixels, offset 1279 gives unit 639, which the cap then lowers to
    // max.
    const int64_t unit = int64_t{offset} * units / extent;
    return static_cast<int16_t>(std::min<int64_t>(unit, max));
}

LayoutPoint output_to_layout(const PictureRect& picture, int32_t ox, int32_t oy) {
    return LayoutPoint{to_layout(ox - picture.x, picture.w, 2 * PICTURE_WIDTH, MOUSE_MAX_X),
                       to_layout(oy - picture.y, picture.h, 2 * PICTURE_HEIGHT, MOUSE_MAX_Y)};
}

static int32_t pixel_middle(int16_t unit, int32_t extent, int32_t pixels) {
    const int64_t pixel = std::clamp<int32_t>(unit / 2, 0, pixels - 1);
    // Aiming at the middle keeps the rounding away from the pixel's edges: unit 2 is pixel 1, and
    // over 1280 output pixels it lands at 3 * 1280 / 640 = 6.
    return static_cast<int32_t>((2 * pixel + 1) * extent / (2 * int64_t{pixels}));
}

void layout_to_output(const PictureRect& picture, int16_t x, int16_t y, int32_t* ox, int32_t* oy) {
    *ox = picture.x + pixel_middle(x, picture.w, PICTURE_WIDTH);
    *oy = picture.y + pixel_middle(y, picture.h, PICTURE_HEIGHT);
}

bool output_inside_picture(const PictureRect& picture, int32_t ox, int32_t oy) {
    return ox >= picture.x && ox < picture.x + picture.w && oy >= picture.y && oy < picture.y + picture.h;
}
