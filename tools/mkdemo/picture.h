// SPDX-License-Identifier: GPL-2.0-or-later
// The 320 x 200 picture of palette indices the demo art is painted into.
#pragma once
#include <array>
#include <cstdint>
#include <span>

constexpr int PICTURE_WIDTH = 320;
constexpr int PICTURE_HEIGHT = 200;
constexpr uint32_t PICTURE_BYTES = 64000;

using Picture = std::array<uint8_t, PICTURE_BYTES>;

struct Point {
    int x;
    int y;
};

struct Box {
    int left;
    int top;
    int width;
    int height;
};

bool inside_picture(int x, int y);
void put_pixel(Picture& picture, int x, int y, uint8_t colour);  // clipped to the picture
uint8_t pixel_at(const Picture& picture, int x, int y);          // x, y inside the picture
void fill_box(Picture& picture, Box box, uint8_t colour);
// Whether the point lies inside the polygon (even-odd rule). Exact for the
// half-pixel steps of pixel centres.
bool inside_polygon(std::span<const Point> corners, double x, double y);
// Fills the pixels whose centres lie inside the polygon.
void fill_polygon(Picture& picture, std::span<const Point> corners, uint8_t colour);
void fill_ellipse(Picture& picture, Point centre, int radius_x, int radius_y, uint8_t colour);

// The 4 x 4 ordered-dither threshold (0..15) of a pixel, for smooth gradients.
int dither_threshold(int x, int y);
