// SPDX-License-Identifier: GPL-2.0-or-later
#include "screen/sprite.h"

#include <cstddef>
#include <cstring>

#include "screen/back_buffer.h"

// Turns a table of six-byte records into sprite entries and draws entries into draw_target,
// clipped to ClipRect. An entry points straight into the caller's data, so that data must outlive
// the bank. A row is a list of signed tokens: positive copies that many bytes, negative skips that
// many pixels, and zero ends the row. Rows differ in length, so drawing walks them in order and
// each row function answers where the next row starts.
SpriteEntry SpriteBank[SPRITE_BANK_MAX] = {};
uint32_t sprite_bank_count = 0;

namespace {

constexpr uint32_t RECORD_BYTES = 6;

uint32_t read_le32(const uint8_t* p) {
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

// Passes over one row of tokens; answers the first token of the next row.
const uint8_t* skip_row(const uint8_t* p) {
    for (;;) {
        // The cast gives the byte its sign: 0xFF becomes -1, a skip of one pixel with no bytes
        // after it.
        const int8_t token = static_cast<int8_t>(*p++);
        if (token == 0) return p;
        if (token > 0) p += token;
    }
}

// Draws one row whose runs lie wholly inside columns 0 to W - 1.
const uint8_t* draw_row_inside(const uint8_t* p, uint8_t* out) {
    for (;;) {
        const int8_t token = static_cast<int8_t>(*p++);
        if (token == 0) return p;
        if (token < 0) {
            out += -int32_t{token};
            continue;
        }
        std::memcpy(out, p, size_t(token));
        out += token;
        p += token;
    }
}

// Draws one row, writing only the columns 0 to width - 1 of the row.
const uint8_t* draw_row_clipped(const uint8_t* p, uint8_t* row, int32_t column, int32_t width) {
    for (;;) {
        const int8_t token = static_cast<int8_t>(*p++);
        if (token == 0) return p;
        if (token < 0) {
            column += -int32_t{token};
            continue;
        }
        // The source and the column advance for clipped pixels too, so the next token is read from
        // the right place.
        for (int32_t i = 0; i < token; ++i, ++column, ++p)
            if (column >= 0 && column < width) row[column] = *p;
    }
}

}  // namespace

void prepare_sprite_bank(const uint8_t* table, const uint8_t* table_end, const uint8_t* data) {
    sprite_bank_count = 0;
    for (const uint8_t* record = table;
         table_end - record >= int32_t{RECORD_BYTES} && sprite_bank_count < SPRITE_BANK_MAX;
         record += RECORD_BYTES) {
        SpriteEntry& entry = SpriteBank[sprite_bank_count++];
        entry.data = data + read_le32(record);
        entry.width = static_cast<uint8_t>(record[4] * 2);
        entry.height = static_cast<uint8_t>(record[5] * 2);
    }
}

void draw_sprite(int16_t x, int16_t y, const SpriteEntry& entry) {
    if (entry.height == 0) return;
    uint8_t* origin = draw_target + size_t{ClipRect.top} * uint32_t(screen_width) + ClipRect.left;
    const int32_t clip_w = int32_t(ClipRect.width), clip_h = int32_t(ClipRect.height);
    const int32_t w = entry.width / 2;
    int32_t h = entry.height / 2;
    // A plain / 2 would round toward zero and put -5 at -2 instead of -3.
    const int32_t px = x >> 1;  // halving toward minus infinity
    int32_t py = y >> 1;

    const uint8_t* p = entry.data;
    if (py < 0) {
        if (h + py <= 0) return;
        // Hidden rows still have to be read through, as no table tells where a row starts.
        for (int32_t r = 0; r < -py; ++r) p = skip_row(p);
        h += py;
        py = 0;
    }
    if (py >= clip_h) return;
    if (py + h > clip_h) h = clip_h - py;
    if (px + w <= 0 || px >= clip_w) return;

    uint8_t* row = origin + std::ptrdiff_t{py} * screen_width;
    // A sprite that ends exactly at the clip edge takes the clipped path, which draws the same
    // pixels: 304 + 16 = 320 is not below 320.
    const bool inside = px >= 0 && px + w < clip_w;
    for (int32_t r = 0; r < h; ++r, row += screen_width)
        p = inside ? draw_row_inside(p, row + px) : draw_row_clipped(p, row, px, clip_w);
}
