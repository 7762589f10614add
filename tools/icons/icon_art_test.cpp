// SPDX-License-Identifier: GPL-2.0-or-later
#include "tools/icons/icon_art.h"

#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/icons/icon_png.h"
#include "tools/icons/icon_strip.h"

namespace {

using Pixels = std::vector<uint8_t>;

Pixels icon(int size) {
    Pixels rgba(icon_bytes(size));
    draw_icon(size, rgba);
    return rgba;
}

const uint8_t* at(const Pixels& rgba, int size, int x, int y) { return &rgba[4 * (size_t(y) * size + x)]; }

// The bird and the tile's edge are the only near-black parts of the icon.
bool dark(const uint8_t* p) { return p[3] == 255 && p[0] + p[1] + p[2] < 120; }

TEST(Icon, IsAnOpaqueRoundedTileOnATransparentGround) {
    for (int size : ICON_SIZES) {
        const Pixels rgba = icon(size);
        const int last = size - 1;
        for (const auto& [x, y] : {std::pair{0, 0}, {last, 0}, {0, last}, {last, last}}) {
            EXPECT_LT(at(rgba, size, x, y)[3], 64) << size << ": corner " << x << "," << y;
        }
        // Inside the tile, away from the rounded corners, nothing shows through.
        for (int y = size / 4; y < size - size / 4; ++y) {
            for (int x = size / 8; x < size - size / 8; ++x) {
                ASSERT_EQ(255, at(rgba, size, x, y)[3]) << size << ": " << x << "," << y;
            }
        }
        // A dark edge keeps the tile apart from a light desktop.
        const int edge = static_cast<int>(std::lround(0.03 * size));
        if (edge > 0) {
            EXPECT_EQ(0, at(rgba, size, size / 2, edge - 1)[3]) << size;
        }
        EXPECT_TRUE(dark(at(rgba, size, size / 2, edge))) << size;
        // The sky above the bird is lit.
        EXPECT_FALSE(dark(at(rgba, size, size / 2, size / 8))) << size;
    }
}

// Every size shows the same bird: its dark shape, between the tile's edge and
// the ridge, overlaps the largest icon's shrunk to that size.
TEST(Icon, EverySizeShowsTheSameBird) {
    constexpr int LARGEST = 256;
    const Pixels big = icon(LARGEST);
    for (int size : ICON_SIZES) {
        if (size == LARGEST) continue;
        const Pixels rgba = icon(size);
        int both = 0, either = 0, in_small = 0;
        for (int y = size / 8; y < size * 13 / 16; ++y) {
            for (int x = size / 8; x < size - size / 8; ++x) {
                // The pixels of the largest icon that this pixel covers.
                int dark_in_block = 0, in_block = 0;
                for (int by = y * LARGEST / size; by < (y + 1) * LARGEST / size; ++by) {
                    for (int bx = x * LARGEST / size; bx < (x + 1) * LARGEST / size; ++bx) {
                        dark_in_block += dark(at(big, LARGEST, bx, by));
                        ++in_block;
                    }
                }
                const bool shrunk = 2 * dark_in_block > in_block;
                const bool drawn = dark(at(rgba, size, x, y));
                both += shrunk && drawn;
                either += shrunk || drawn;
                in_small += drawn;
            }
        }
        ASSERT_GT(either, 0) << size;
        // The hand-set 16 differs most: its head stands clear of the wings.
        EXPECT_GE(100 * both / either, size == 16 ? 55 : 75) << size << ": " << both << " of " << either;
        EXPECT_GE(in_small, size * size / 8) << size << ": the bird is too small";
    }
}

TEST(Icon, IsSymmetricAboveTheRidge) {
    for (int size : ICON_SIZES) {
        const Pixels rgba = icon(size);
        int differ = 0;
        for (int y = 0; y < size * 13 / 16; ++y) {
            for (int x = 0; x < size / 2; ++x) {
                differ += dark(at(rgba, size, x, y)) != dark(at(rgba, size, size - 1 - x, y));
            }
        }
        EXPECT_LE(differ, size / 16) << size;
    }
}

TEST(IconPng, ReadsBackAsWritten) {
    const std::string path = testing::TempDir() + "icon_png_" + std::to_string(getpid()) + ".png";
    const Pixels rgba = icon(32);
    ASSERT_TRUE(write_png_rgba(path.c_str(), rgba, 32, 32));
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_NE(0, png_image_begin_read_from_file(&image, path.c_str()));
    EXPECT_EQ(32u, image.width);
    EXPECT_EQ(32u, image.height);
    EXPECT_NE(0u, image.format & PNG_FORMAT_FLAG_ALPHA);
    image.format = PNG_FORMAT_RGBA;
    Pixels back(PNG_IMAGE_SIZE(image));
    ASSERT_NE(0, png_image_finish_read(&image, nullptr, back.data(), 0, nullptr));
    EXPECT_EQ(rgba, back);
    std::filesystem::remove(path);

    EXPECT_FALSE(write_png_rgba(path.c_str(), rgba, 32, 31));
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_FALSE(write_png_rgba("/nonexistent-dir/icon.png", rgba, 32, 32));
}

TEST(IconStrip, ShowsEverySizeOnBothGrounds) {
    const IconStrip strip = build_icon_strip();
    ASSERT_EQ(size_t{strip.width} * strip.height * 3u, strip.rgb.size());
    // The middle of each icon, on the light row and on the dark one.
    uint32_t left = 16;
    for (int size : ICON_SIZES) {
        const Pixels rgba = icon(size);
        const uint32_t n = static_cast<uint32_t>(size);
        const uint8_t* middle = at(rgba, size, size / 2, size / 2);
        ASSERT_EQ(255, middle[3]);
        for (uint32_t row = 0; row < 2; ++row) {
            const uint32_t y = row * strip.height / 2 + 16 + 256 - n + n / 2;
            const uint8_t* p = &strip.rgb[(size_t{y} * strip.width + left + n / 2) * 3u];
            EXPECT_EQ(middle[0], p[0]) << size << " row " << row;
            EXPECT_EQ(middle[1], p[1]) << size << " row " << row;
            EXPECT_EQ(middle[2], p[2]) << size << " row " << row;
        }
        left += n + 16;
    }
    ASSERT_EQ(strip.width, left);
}

}  // namespace
