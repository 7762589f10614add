// SPDX-License-Identifier: GPL-2.0-or-later
#include "screen/shapes.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "screen/back_buffer.h"

namespace {

// Fills rectangles and draws outlines into draw_target, cutting them at the 320 x 200 surface.
// Both shapes are reduced to row and column spans whose end is exclusive, and the two helpers
// write those spans without checking the surface limits, so the callers must cut them first.
constexpr int32_t WIDTH = 320;
constexpr int32_t HEIGHT = 200;

void fill_row(int32_t row, int32_t from, int32_t to, uint8_t colour) {
    // An empty or reversed span must stop here, since a negative length turned into size_t would
    // be huge.
    if (from < to) std::memset(draw_target + std::ptrdiff_t{row} * WIDTH + from, colour, size_t(to - from));
}

void fill_column(int32_t column, int32_t from, int32_t to, uint8_t colour) {
    for (int32_t row = from; row < to; ++row) draw_target[row * WIDTH + column] = colour;
}

}  // namespace

void draw_bar(uint16_t x, uint16_t y, uint16_t width, uint16_t height, uint8_t colour) {
    // Position and size are halved separately: x 155 and width 343 give 77 + 171 = 248, not 498 /
    // 2 = 249.
    const int32_t px = x / 2, py = y / 2;
    const int32_t right = std::min(px + width / 2, WIDTH);
    const int32_t bottom = std::min(py + height / 2, HEIGHT);
    for (int32_t row = py; row < bottom; ++row) fill_row(row, px, right, colour);
}

void draw_outline(uint16_t x1, uint16_t y1, uint16_t x2, uint16_t y2, uint8_t colour) {
    if (x1 >= WIDTH || y1 >= HEIGHT) return;
    const int32_t xe = std::min<int32_t>(x2, WIDTH);
    const int32_t ye = std::min<int32_t>(y2, HEIGHT);
    fill_row(y1, x1, xe, colour);
    fill_column(x1, y1 + 1, ye, colour);
    // A side that would lie on the screen edge or beyond is left out, not cut.
    if (y2 < HEIGHT && y2 > 0) fill_row(y2 - 1, x1, xe, colour);
    if (x2 < WIDTH && x2 > 0) fill_column(x2 - 1, y1, ye, colour);
}
