// SPDX-License-Identifier: GPL-2.0-or-later
// Solid bars (layout units) and one-pixel outlines (pixels).
#pragma once
#include <cstdint>

void draw_bar(uint16_t x, uint16_t y, uint16_t width, uint16_t height, uint8_t colour);
void draw_outline(uint16_t x1, uint16_t y1, uint16_t x2, uint16_t y2, uint8_t colour);
