// SPDX-License-Identifier: GPL-2.0-or-later
// Bold block letters for the title artwork, drawn cell by cell from a 5 x 7 grid.
#pragma once
#include <cstdint>
#include <string_view>

#include "tools/mkdemo/picture.h"

constexpr int GLYPH_COLUMNS = 5;
constexpr int GLYPH_ROWS = 7;

struct LetterStyle {
    int cell_width;  // pixels per grid cell
    int cell_height;
    int gap;             // pixels between letters (a blank is one glyph wide)
    uint8_t face_first;  // face shades, top of the letters first
    int face_shades;
    uint8_t highlight;  // top edge of each stroke; face_first to leave it out
    uint8_t outline;
    uint8_t shadow;
    int shadow_offset;  // pixels down and right
};

// True when the glyph of `letter` has its cell (column, row) filled; unknown
// letters and blanks are empty.
bool glyph_cell(char letter, int column, int row);
int block_text_width(std::string_view text, const LetterStyle& style);
int block_text_height(const LetterStyle& style);
// Draws `text` with its top-left corner at (left, top): shadow, outline, face.
void draw_block_text(Picture& picture, int left, int top, std::string_view text, const LetterStyle& style);
