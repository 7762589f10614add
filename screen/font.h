// SPDX-License-Identifier: GPL-2.0-or-later
// The built-in 3 x 6 font on a 4-pixel advance.
#pragma once
#include <cstdint>

constexpr uint32_t FONT_GLYPH_COUNT = 96;                // codes 32 to 127
extern const uint8_t FONT_GLYPHS[FONT_GLYPH_COUNT * 6];  // row codes, six per glyph

void draw_text(uint16_t x, uint16_t y, const char* text, uint8_t colour);  // layout units
void draw_text_centered(uint16_t left, uint16_t right, uint16_t y, const char* text,
                        uint8_t colour);  // pixels
