// SPDX-License-Identifier: GPL-2.0-or-later
#include "tools/mkdemo/sprite_rle.h"

namespace {

// Rows are narrower than 128 pixels, so every gap fits one skip and every
// stretch of opaque pixels one literal run.
void encode_row(std::span<const int16_t> row, std::vector<uint8_t>& out) {
    // After this trim the last pixel before end is opaque, so the gap scan below stops without a
    // bounds check and each run holds at least one pixel.
    size_t end = row.size();
    while (end > 0 && row[end - 1] == TRANSPARENT_PIXEL) --end;
    size_t x = 0;
    while (x < end) {
        size_t gap = 0;
        while (row[x + gap] == TRANSPARENT_PIXEL) ++gap;
        // A gap of 2 is written as 0xFE. A gap of 0 must be left out, since its byte would read as
        // the end of the row.
        if (gap > 0) out.push_back(static_cast<uint8_t>(-static_cast<int>(gap)));
        x += gap;
        size_t run = 0;
        while (x + run < end && row[x + run] != TRANSPARENT_PIXEL) ++run;
        out.push_back(static_cast<uint8_t>(run));
        for (size_t i = 0; i < run; ++i) out.push_back(static_cast<uint8_t>(row[x + i]));
        x += run;
    }
    // Written even for a fully transparent row, which is then this single byte, so a reader can
    // count rows.
    out.push_back(0);
}

}  // namespace

void encode_sprite_rows(std::span<const int16_t> pixels, int width, int height, std::vector<uint8_t>& out) {
    for (int y = 0; y < height; ++y) {
        encode_row(pixels.subspan(static_cast<size_t>(y) * width, static_cast<size_t>(width)), out);
    }
}

void append_sprite_record(uint32_t offset, uint8_t width, uint8_t height, std::vector<uint8_t>& table) {
    for (int shift = 0; shift < 32; shift += 8) table.push_back(static_cast<uint8_t>(offset >> shift));
    table.push_back(width);
    table.push_back(height);
}
