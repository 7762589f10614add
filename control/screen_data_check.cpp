// SPDX-License-Identifier: GPL-2.0-or-later
#include "control/screen_data_check.h"

#include <cstdio>
#include <span>

#include "resources/resource_list.h"
#include "screen/palette.h"
#include "screen/back_buffer.h"

namespace {

// Checks the loaded palette, title picture and pointer sprites against their sizes and limits. The
// sizes come from the rows of RESOURCE_LIST, found by the address of the slot each row fills, so
// the list must be loaded first. For the sprites the table is checked before its records, and each
// record before the rows of pixels it points to. The first fault prints one line through refuse
// and ends the check.
constexpr uint32_t SPRITE_RECORD_BYTES = 6;
constexpr uint32_t SPRITE_MIN_RECORDS = 2;  // the busy pointer and the arrow
constexpr uint32_t SPRITE_SIZE_LIMIT = 128;
constexpr uint32_t POINTER_MAX_WIDTH = 32;
constexpr uint32_t POINTER_MAX_HEIGHT = 33;

// The content size the loader recorded for the row that fills a slot.
uint32_t loaded_size(uint8_t** slot) {
    // The row is found by the slot's address, not by its contents. A slot that no row fills gives
    // 0.
    for (const LoadEntry& row : RESOURCE_LIST)
        if (row.slot == slot) return row.size;
    return 0;
}

const char* name_of(uint8_t** slot) {
    for (const LoadEntry& row : RESOURCE_LIST)
        if (row.slot == slot) return row.name;
    return "?";
}

// The answer is false in each case, so a caller can print and fail in one expression.
bool refuse(uint8_t** slot, const char* what, uint32_t value) {
    std::printf("%s is damaged: %s (%u)\n", name_of(slot), what, unsigned(value));
    std::fflush(stdout);
    return false;
}

bool palette_valid() {
    const uint32_t size = loaded_size(&palette_data);
    // Extra bytes after the palette are accepted; 767 bytes are refused.
    return size >= PALETTE_BYTES || refuse(&palette_data, "palette shorter than 768 bytes", size);
}

bool title_valid() {
    const uint32_t size = loaded_size(&title_picture);
    return size >= SCREEN_BYTES || refuse(&title_picture, "title picture shorter than 64000 bytes", size);
}

uint32_t read_le32(std::span<const uint8_t, 4> p) {
    // Each byte is widened before its shift, so the top byte cannot overflow a signed int. The
    // bytes 8, 0, 0, 0 give 8.
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

// Walks one row of tokens from `at`; answers the offset after its end token,
// or 0 when the row leaves the data or its width (no row ends at offset 0).
uint32_t check_row(std::span<const uint8_t> data, uint32_t at, uint32_t width) {
    uint32_t column = 0;
    while (at < data.size()) {
        // Read as signed, 0 ends the row, a negative token skips that many columns and a positive
        // one is followed by that many pixels. The bytes FF 2 44 45 0 skip 1 column and fill 2,
        // which fits a width of 3.
        const int8_t token = static_cast<int8_t>(data[at++]);
        if (token == 0) return at;
        if (token < 0) {
            column += uint32_t(-int32_t{token});
        } else {
            // Compares with the bytes that are left, so `at` never moves past the end of the data.
            if (data.size() - at < uint32_t(token)) return 0;
            at += uint32_t(token);
            column += uint32_t(token);
        }
        // A row may end short of its width, but not run over it.
        if (column > width) return 0;
    }
    return 0;
}

bool sprite_valid(std::span<const uint8_t, SPRITE_RECORD_BYTES> record, std::span<const uint8_t> data) {
    const uint32_t offset = read_le32(record.first<4>());
    const uint32_t width = record[4], height = record[5];
    // An offset equal to the size passes here, but the first row then finds no byte and is
    // refused.
    if (offset > data.size()) return refuse(&sprite_table, "sprite offset beyond the pixel data", offset);
    // The limits of 32 and 33 below would refuse these sizes too; testing 128 first gives them
    // their own message.
    if (width >= SPRITE_SIZE_LIMIT) return refuse(&sprite_table, "sprite width of 128 or more", width);
    if (height >= SPRITE_SIZE_LIMIT) return refuse(&sprite_table, "sprite height of 128 or more", height);
    if (width > POINTER_MAX_WIDTH) return refuse(&sprite_table, "pointer wider than 32", width);
    if (height > POINTER_MAX_HEIGHT) return refuse(&sprite_table, "pointer taller than 33", height);
    uint32_t at = offset;
    for (uint32_t row = 0; row < height; ++row) {
        // Rows have no offsets of their own: each starts right after the end token of the one
        // before.
        at = check_row(data, at, width);
        if (at == 0) return refuse(&sprite_data, "sprite row past the data or its width", offset);
    }
    return true;
}

bool sprites_valid() {
    const uint32_t table_size = loaded_size(&sprite_table);
    if (table_size % SPRITE_RECORD_BYTES != 0)
        return refuse(&sprite_table, "length not a multiple of 6", table_size);
    const uint32_t records = table_size / SPRITE_RECORD_BYTES;
    if (records < SPRITE_MIN_RECORDS) return refuse(&sprite_table, "fewer than 2 sprites", records);
    const std::span<const uint8_t> table(sprite_table, table_size);
    const std::span<const uint8_t> data(sprite_data, loaded_size(&sprite_data));
    for (uint32_t i = 0; i < records; ++i)
        if (!sprite_valid(table.subspan(size_t{i} * SPRITE_RECORD_BYTES).first<SPRITE_RECORD_BYTES>(), data))
            return false;
    return true;
}

}  // namespace

// Stops at the first part that fails, so one fault line is printed at most.
bool screen_data_valid() { return palette_valid() && title_valid() && sprites_valid(); }
