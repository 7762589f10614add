// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/png_file.h"

#include <png.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Checks the palette conversion against worked values and the PNG writer by reading its file back
// with libpng, then by a path that cannot be created.
TEST(PaletteToRgb, SixBitIntensitiesSpreadOverEightBitsAndHighBitsAreIgnored) {
    struct Case {
        uint8_t stored;
        uint8_t shown;
    };
    // From 64 up only the low six bits count: 64 & 63 is 0, and 127 & 63 is 63, shown as 255.
    constexpr Case cases[] = {{0, 0}, {63, 255}, {1, 4}, {32, 130}, {16, 65}, {255, 255}, {64, 0}, {127, 255}};
    for (const Case& c : cases) {
        std::vector<uint8_t> palette(768, 0);
        // Entry 7 starts at byte 21. Red and blue get the value and green stays 0, so a shifted or
        // swapped channel would show.
        palette[3 * 7 + 0] = c.stored;
        palette[3 * 7 + 2] = c.stored;
        const uint8_t index = 7;
        // Starting from 9 proves that the zeros are written, not left over.
        uint8_t rgb[3] = {9, 9, 9};
        palette_to_rgb(palette.data(), &index, 1, rgb);
        EXPECT_EQ(rgb[0], c.shown) << int(c.stored);
        EXPECT_EQ(rgb[1], 0) << int(c.stored);
        EXPECT_EQ(rgb[2], c.shown) << int(c.stored);
    }
}

TEST(PaletteToRgb, EachIndexPicksItsOwnEntry) {
    std::vector<uint8_t> palette(768);
    for (uint32_t i = 0; i < 768; ++i) palette[i] = static_cast<uint8_t>(i % 64);
    const uint8_t indices[] = {0, 255, 100};
    uint8_t rgb[9];
    palette_to_rgb(palette.data(), indices, 3, rgb);
    for (uint32_t p = 0; p < 3; ++p)
        for (uint32_t c = 0; c < 3; ++c) {
            // Index 255 with c = 2 reaches the palette's last byte, 767, which holds 767 % 64 =
            // 63.
            const uint32_t w = (3u * indices[p] + c) % 64;
            EXPECT_EQ(rgb[3 * p + c], (w << 2) | (w >> 4)) << p << ' ' << c;
        }
}

TEST(WritePngRgb, WritesAPictureThatReadsBackUnchanged) {
    constexpr uint32_t width = 5, height = 3;
    std::vector<uint8_t> rgb(size_t{3} * width * height);
    // The 45 values wrap past 255 but stay distinct, because 17 is odd, so a misplaced byte is
    // noticed.
    for (uint32_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<uint8_t>(i * 17);
    const std::string path = testing::TempDir() + "png_file_test.png";
    ASSERT_TRUE(write_png_rgb(path.c_str(), rgb.data(), width, height));

    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_NE(png_image_begin_read_from_file(&image, path.c_str()), 0);
    EXPECT_EQ(image.width, width);
    EXPECT_EQ(image.height, height);
    EXPECT_EQ(image.format & PNG_FORMAT_FLAG_COLOR, PNG_FORMAT_FLAG_COLOR);
    EXPECT_EQ(image.format & PNG_FORMAT_FLAG_ALPHA, 0u);
    // The format is set before the buffer is sized, so both follow the three-byte layout that was
    // written.
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> back(PNG_IMAGE_SIZE(image));
    ASSERT_NE(png_image_finish_read(&image, nullptr, back.data(), 0, nullptr), 0);
    EXPECT_EQ(back, rgb);
    EXPECT_EQ(std::remove(path.c_str()), 0);
}

TEST(WritePngRgb, AnswersFalseWhenTheFileCannotBeCreated) {
    const uint8_t rgb[3] = {};
    EXPECT_FALSE(write_png_rgb("/nonexistent-dir/x.png", rgb, 1, 1));
}

}  // namespace
