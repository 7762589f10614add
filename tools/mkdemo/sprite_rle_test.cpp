// SPDX-License-Identifier: GPL-2.0-or-later
// The run-length rows of the sprite format, case by case.
#include <gtest/gtest.h>

#include <vector>

#include "tools/mkdemo/sprite_rle.h"

namespace {

// Encodes tiny hand-made images and compares the exact bytes. The first test takes one row at a
// time through a table of cases; the second checks that rows join without padding and that a
// record's offset is stored low byte first.
constexpr int16_t T = TRANSPARENT_PIXEL;

struct RowCase {
    const char* what;
    std::vector<int16_t> row;
    std::vector<uint8_t> tokens;
};

TEST(SpriteRleTest, RowsBecomeSkipsLiteralsAndAnEnd) {
    const RowCase cases[] = {
        {"opaque row", {5, 6, 7}, {3, 5, 6, 7, 0}},
        {"leading gap", {T, T, 9}, {0xFE, 1, 9, 0}},
        {"gap inside", {1, T, T, T, 2}, {1, 1, 0xFD, 1, 2, 0}},
        {"trailing gap not stored", {4, T, T}, {1, 4, 0}},
        {"all transparent", {T, T, T}, {0}},
        {"colour 0 is a pixel", {0, T, 0}, {1, 0, 0xFF, 1, 0, 0}},
    };
    for (const RowCase& c : cases) {
        // A fresh buffer for each case, because the encoder appends.
        std::vector<uint8_t> out;
        encode_sprite_rows(c.row, static_cast<int>(c.row.size()), 1, out);
        EXPECT_EQ(out, c.tokens) << c.what;
    }
}

TEST(SpriteRleTest, RowsFollowEachOtherAndRecordsAreLittleEndian) {
    const std::vector<int16_t> image = {1, T, T, 2};  // two rows of two
    std::vector<uint8_t> out;
    encode_sprite_rows(image, 2, 2, out);
    // The first row gives 1, 1, 0, its gap dropped; the second opens with the skip 0xFF, then 1,
    // 2, 0.
    EXPECT_EQ(out, (std::vector<uint8_t>{1, 1, 0, 0xFF, 1, 2, 0}));
    std::vector<uint8_t> table;
    append_sprite_record(0x01020304, 12, 17, table);
    EXPECT_EQ(table, (std::vector<uint8_t>{4, 3, 2, 1, 12, 17}));
}

}  // namespace
