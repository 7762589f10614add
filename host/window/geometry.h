// SPDX-License-Identifier: GPL-2.0-or-later
// Where the 320 x 200 picture sits in the window, and how window positions
// map to the installer's 640 x 400 layout units.
#pragma once
#include <cstdint>

constexpr int32_t PICTURE_WIDTH = 320;
constexpr int32_t PICTURE_HEIGHT = 200;
// With the screens' 4:3 shape a pixel is 1.2 times as tall as wide, so the
// picture is 240 rows tall at scale 1.
constexpr int32_t PICTURE_TALL_HEIGHT = 240;

struct PictureRect {
    int32_t x, y, w, h;
};

struct LayoutPoint {
    int16_t x, y;
};

// Height of the picture at scale 1.
constexpr int32_t picture_base_height(bool aspect) { return aspect ? PICTURE_TALL_HEIGHT : PICTURE_HEIGHT; }

// Largest whole scale whose picture fits within 90 % of the area; never below 1.
int32_t default_scale(int32_t area_w, int32_t area_h, bool aspect);

// The whole scale of the picture in an output of out_w x out_h pixels: the
// largest that fits, or fixed_scale (> 0) while that fits; 0 when not even
// scale 1 fits. Whole scales keep every pixel of the screens the same size
// and sharp, whatever the output: the rest is border.
int32_t picture_scale(int32_t out_w, int32_t out_h, bool aspect, int32_t fixed_scale);

// The picture's place in an output of out_w x out_h pixels: centred, its shape
// kept, at picture_scale; shrunk to fit an output too small for scale 1.
PictureRect picture_rect(int32_t out_w, int32_t out_h, bool aspect, int32_t fixed_scale);

// Layout units of an output position, clamped to 0..638 and 0..398.
LayoutPoint output_to_layout(const PictureRect& picture, int32_t ox, int32_t oy);

// The output position at the middle of the screen pixel that holds a layout point.
void layout_to_output(const PictureRect& picture, int16_t x, int16_t y, int32_t* ox, int32_t* oy);

bool output_inside_picture(const PictureRect& picture, int32_t ox, int32_t oy);
