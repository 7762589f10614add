// SPDX-License-Identifier: GPL-2.0-or-later
#include "screen/font.h"

#include <cstring>

#include "screen/back_buffer.h"

// Row codes, six per glyph, top row first. A row code c stands for the 3-pixel
// pattern (c / 2 + 1) mod 8, with 4 the left pixel, 2 the middle, 1 the right.
// clang-format off
const uint8_t FONT_GLYPHS[FONT_GLYPH_COUNT * 6] = {
    14, 14, 14, 14, 14, 14,  // 32 space
     2,  2,  2, 14,  2, 14,  // 33 !
     8,  8, 14, 14, 14, 14,  // 34 "
     8, 12,  8, 12,  8, 14,  // 35 #
     4, 10,  2,  4, 10, 14,  // 36 $
     8,  0,  2,  6,  8, 14,  // 37 %
     2,  8,  2,  8,  4, 14,  // 38 &
     0,  2, 14, 14, 14, 14,  // 39 '
     2,  6,  6,  6,  2, 14,  // 40 (
     2,  0,  0,  0,  2, 14,  // 41 )
    14,  8,  2,  8, 14, 14,  // 42 *
    14,  2, 12,  2, 14, 14,  // 43 +
    14, 14, 14, 14,  2,  6,  // 44 ,
    14, 14, 12, 14, 14, 14,  // 45 -
    14, 14, 14, 14,  2, 14,  // 46 .
    14, 14,  0,  2,  6, 14,  // 47 /
    12,  8,  8,  8, 12, 14,  // 48 0
     2, 10,  2,  2, 12, 14,  // 49 1
    10,  0,  2,  6, 12, 14,  // 50 2
    10,  0,  2,  0, 10, 14,  // 51 3
     6,  6,  8, 12,  0, 14,  // 52 4
    12,  6, 10,  0, 10, 14,  // 53 5
     6,  6, 12,  8, 12, 14,  // 54 6
    12,  0,  4,  0,  0, 14,  // 55 7
    12,  8,  2,  8, 12, 14,  // 56 8
    12,  8, 12,  0,  0, 14,  // 57 9
    14, 14,  2, 14,  2, 14,  // 58 :
    14, 14,  2, 14,  2,  6,  // 59 ;
     0,  2,  6,  2,  0, 14,  // 60 <
    14, 12, 14, 12, 14, 14,  // 61 =
     6,  2,  0,  2,  6, 14,  // 62 >
     2,  8,  0,  2, 14,  2,  // 63 ?
    14,  4,  8,  8,  6,  4,  // 64 @
     2,  8, 12,  8,  8, 14,  // 65 A
    10,  8, 10,  8, 10, 14,  // 66 B
     4,  6,  6,  6,  4, 14,  // 67 C
    10,  8,  8,  8, 10, 14,  // 68 D
    12,  6, 10,  6, 12, 14,  // 69 E
    12,  6, 10,  6,  6, 14,  // 70 F
     4,  6,  6,  8,  4, 14,  // 71 G
     8,  8, 12,  8,  8, 14,  // 72 H
    12,  2,  2,  2, 12, 14,  // 73 I
     0,  0,  0,  0, 10, 14,  // 74 J
     8,  8, 10,  8,  8, 14,  // 75 K
     6,  6,  6,  6, 12, 14,  // 76 L
     8, 12, 12,  8,  8, 14,  // 77 M
     8, 12, 12, 12,  8, 14,  // 78 N
     2,  8,  8,  8,  2, 14,  // 79 O
    10,  8, 10,  6,  6, 14,  // 80 P
     2,  8,  8, 12,  4, 14,  // 81 Q
    10,  8, 10,  8,  8, 14,  // 82 R
     4,  6,  2,  0, 10, 14,  // 83 S
    12,  2,  2,  2,  2, 14,  // 84 T
     8,  8,  8,  8, 12, 14,  // 85 U
     8,  8,  8,  8,  2, 14,  // 86 V
     8,  8, 12, 12,  8, 14,  // 87 W
     8,  8,  2,  8,  8, 14,  // 88 X
     8,  8,  2,  2,  2, 14,  // 89 Y
    12,  0,  2,  6, 12, 14,  // 90 Z
    10,  6,  6,  6, 10, 14,  // 91 [
    14, 14,  6,  2,  0, 14,  // 92 backslash
     4,  0,  0,  0,  4, 14,  // 93 ]
     2,  8, 14, 14, 14, 14,  // 94 ^
    14, 14, 14, 14, 12, 14,  // 95 _
    14, 14,  6,  2,  0, 14,  // 96 `
    10,  0,  4,  8,  4, 14,  // 97 a
     6, 10,  8,  8, 10, 14,  // 98 b
    14,  4,  6,  6,  4, 14,  // 99 c
     0,  4,  8,  8,  4, 14,  // 100 d
    14,  4, 12,  6,  4, 14,  // 101 e
    14,  2,  6, 10,  6,  6,  // 102 f
    14,  2,  8,  4,  0, 10,  // 103 g
     6,  6, 10,  8,  8, 14,  // 104 h
     2, 14, 10,  2, 12, 14,  // 105 i
     2, 14,  2,  2,  2,  6,  // 106 j
     6,  6,  8, 10,  8, 14,  // 107 k
    10,  2,  2,  2, 12, 14,  // 108 l
    14, 12, 12,  8,  8, 14,  // 109 m
    14, 10,  8,  8,  8, 14,  // 110 n
    14,  2,  8,  8,  2, 14,  // 111 o
    14, 10,  8, 10,  6,  6,  // 112 p
    14,  4,  8,  4,  0,  0,  // 113 q
    14,  8, 10,  6,  6, 14,  // 114 r
    14,  4, 10,  4, 10, 14,  // 115 s
     2, 12,  2,  2,  0, 14,  // 116 t
    14,  8,  8,  8, 12, 14,  // 117 u
    14,  8,  8,  8,  2, 14,  // 118 v
    14,  8,  8, 12, 12, 14,  // 119 w
    14,  8,  2,  2,  8, 14,  // 120 x
    14,  8,  8,  4,  0, 10,  // 121 y
    14, 12,  2,  6, 12, 14,  // 122 z
     4,  2,  6,  2,  4, 14,  // 123 {
     2,  2,  2,  2,  2, 14,  // 124 |
    10,  2,  0,  2, 10, 14,  // 125 }
    14, 14, 14, 14, 12, 14,  // 126 ~
    12, 12, 12, 12, 12, 12,  // 127 block
};
// clang-format on

namespace {

constexpr int32_t CELL_ADVANCE = 4;

uint8_t row_pattern(uint8_t row_code) { return static_cast<uint8_t>((row_code / 2 + 1) % 8); }

// Writes only the pixels that lie on the surface; pattern bit 4 is column 0.
void draw_glyph(const uint8_t* glyph, int32_t px, int32_t py, uint8_t colour) {
    for (int32_t r = 0; r < 6; ++r) {
        const int32_t row = py + r;
        if (row >= screen_height) return;
        const uint8_t pattern = row_pattern(glyph[r]);
        for (int32_t col = 0; col < 3; ++col) {
            const int32_t column = px + col;
            if ((pattern & (4 >> col)) && column < screen_width) draw_target[row * screen_width + column] = colour;
        }
    }
}

}  // namespace

void draw_text(uint16_t x, uint16_t y, const char* text, uint8_t colour) {
    int32_t px = x / 2;
    const int32_t py = y / 2;
    for (const char* p = text; *p != 0; ++p, px += CELL_ADVANCE) {
        const uint8_t c = static_cast<uint8_t>(*p);
        if (c < 32 || c > 127) continue;  // no glyph: the cell stays empty
        draw_glyph(&FONT_GLYPHS[size_t{6} * (c - 32u)], px, py, colour);
    }
}

void draw_text_centered(uint16_t left, uint16_t right, uint16_t y, const char* text, uint8_t colour) {
    const int32_t n = static_cast<int32_t>(std::strlen(text));
    const int32_t mid = (int32_t{left} + right) / 2;
    const int32_t x = mid - 2 * n;
    draw_text(static_cast<uint16_t>(2 * x), static_cast<uint16_t>(2 * y), text, colour);
}
