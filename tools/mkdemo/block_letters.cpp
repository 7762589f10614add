// SPDX-License-Identifier: GPL-2.0-or-later
#include "tools/mkdemo/block_letters.h"

#include <vector>

namespace {

// Draws text by enlarging 5 x 7 letter patterns into a mask, then colouring the picture from that
// mask. Face, outline and shadow are all decided by asking the mask about a pixel and its
// neighbours, so the letters' shapes are worked out only once. The width and height functions size
// the mask and must agree with the way text_mask advances from letter to letter.
struct Glyph {
    char letter;
    const char* rows[GLYPH_ROWS];
};

constexpr Glyph GLYPHS[] = {
    {'A', {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'C', {".####", "#....", "#....", "#....", "#....", "#....", ".####"}},
    {'D', {"####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."}},
    {'E', {"#####", "#....", "#....", "####.", "#....", "#....", "#####"}},
    {'F', {"#####", "#....", "#....", "####.", "#....", "#....", "#...."}},
    {'G', {".####", "#....", "#....", "#..##", "#...#", "#...#", ".###."}},
    {'H', {"#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'I', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "#####"}},
    {'K', {"#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"}},
    {'L', {"#....", "#....", "#....", "#....", "#....", "#....", "#####"}},
    {'N', {"#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#", "#...#"}},
    {'O', {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'R', {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"}},
    {'S', {".####", "#....", "#....", ".###.", "....#", "....#", "####."}},
    {'T', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."}},
    {'V', {"#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."}},
};

// The letters' pixels as a mask over the text's own box.
struct Mask {
    int width;
    int height;
    std::vector<uint8_t> bits;

    // Outside the box everything reads as empty, which lets callers probe neighbours and walk past
    // the edges without checks of their own.
    bool at(int x, int y) const {
        return x >= 0 && y >= 0 && x < width && y < height && bits[static_cast<size_t>(y) * width + x] != 0;
    }
};

Mask text_mask(std::string_view text, const LetterStyle& style) {
    Mask mask{block_text_width(text, style), block_text_height(style), {}};
    mask.bits.assign(static_cast<size_t>(mask.width) * mask.height, 0);
    int left = 0;
    for (char letter : text) {
        for (int row = 0; row < GLYPH_ROWS; ++row) {
            for (int column = 0; column < GLYPH_COLUMNS; ++column) {
                if (!glyph_cell(letter, column, row)) continue;
                for (int y = 0; y < style.cell_height; ++y) {
                    for (int x = 0; x < style.cell_width; ++x) {
                        const int px = left + column * style.cell_width + x;
                        // Written without a bounds check: it fits because block_text_width counts
                        // the same advances. Two letters with cells 2 wide and a gap of 1 make 21;
                        // the second starts at 11 and its last pixel is 11 + 8 + 1 = 20.
                        const int py = row * style.cell_height + y;
                        mask.bits[static_cast<size_t>(py) * mask.width + px] = 1;
                    }
                }
            }
        }
        left += GLYPH_COLUMNS * style.cell_width + style.gap;
    }
    return mask;
}

// Looks at the pixel and its eight neighbours, so the outline also closes around corners
// diagonally.
bool touches(const Mask& mask, int x, int y) {
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            if (mask.at(x + dx, y + dy)) return true;
        }
    }
    return false;
}

}  // namespace

bool glyph_cell(char letter, int column, int row) {
    for (const Glyph& glyph : GLYPHS) {
        if (glyph.letter == letter) return glyph.rows[row][column] == '#';
    }
    // A character without a glyph, a space included, stays blank but still takes a letter's width.
    return false;
}

int block_text_width(std::string_view text, const LetterStyle& style) {
    // Without this, the count - 1 gaps would make the width of an empty text negative.
    if (text.empty()) return 0;
    const int count = static_cast<int>(text.size());
    return count * GLYPH_COLUMNS * style.cell_width + (count - 1) * style.gap;
}

int block_text_height(const LetterStyle& style) { return GLYPH_ROWS * style.cell_height; }

void draw_block_text(Picture& picture, int left, int top, std::string_view text, const LetterStyle& style) {
    const Mask mask = text_mask(text, style);
    const int s = style.shadow_offset;
    for (int y = -1; y <= mask.height + s; ++y) {
        for (int x = -1; x <= mask.width + s; ++x) {
            // The shadow leaves out the pixels that face or outline will take, so the two passes
            // never paint the same one.
            if (mask.at(x - s, y - s) && !touches(mask, x, y)) {
                put_pixel(picture, left + x, top + y, style.shadow);
            }
        }
    }
    // One pixel beyond the box on each side, where the outline of the outermost strokes falls.
    for (int y = -1; y <= mask.height; ++y) {
        for (int x = -1; x <= mask.width; ++x) {
            if (mask.at(x, y)) {
                // The face runs through its shades from top to bottom: with height 14 and 4
                // shades, row 0 gives 0 and row 13 gives 52 / 14 = 3, never 4.
                const int shade = y * style.face_shades / mask.height;
                uint8_t colour = static_cast<uint8_t>(style.face_first + shade);
                // Any face pixel with nothing above it is lit, so inner strokes such as the middle
                // bar of E catch the light as well as the top row.
                if (!mask.at(x, y - 1)) colour = style.highlight;
                put_pixel(picture, left + x, top + y, colour);
            } else if (touches(mask, x, y)) {
                put_pixel(picture, left + x, top + y, style.outline);
            }
        }
    }
}
