// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/window/geometry.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Checks the window geometry with tables of worked cases and with sweeps over many sizes. The
// tables pin exact scales, rectangles and layout units, while the sweeps check rules that must
// hold at any size, such as even borders and a warp that returns to its own pixel. The mapping
// tests build their rectangles by hand, so they do not depend on picture_rect.
struct ScaleCase {
    int32_t w, h;
    bool aspect;
    int32_t scale;
};

// At 1920 x 1080 with tall pixels the height decides: scale 4 needs 960 rows and 90 % of 1080 is
// 972, while scale 5 would need 1200. An empty area still gives 1, because the search starts
// there.
TEST(SdlGeometry, DefaultScaleIsTheLargestWholeScaleWithinNinetyPercent) {
    // clang-format off
    const ScaleCase cases[] = {
        {1920, 1080, true, 4},  {1920, 1080, false, 4}, {1280, 1024, true, 3},
        {2560, 1440, true, 5},  {2560, 1440, false, 6}, {3840, 2160, true, 8},
        {640, 480, true, 1},    {100, 100, true, 1},    {0, 0, false, 1},
        // Scale 2 with tall pixels needs 640 x 480 within 90 %: 712 x 534 is the least.
        {712, 534, true, 2},    {711, 534, true, 1},    {712, 533, true, 1},
    };
    // clang-format on
    for (const ScaleCase& c : cases)
        EXPECT_EQ(default_scale(c.w, c.h, c.aspect), c.scale) << c.w << "x" << c.h << " aspect " << c.aspect;
}

struct RectCase {
    int32_t win_w, win_h;
    bool aspect;
    // 0 asks for the largest scale that fits.
    int32_t fixed;
    PictureRect expected;
};

TEST(SdlGeometry, PictureIsCentredAtAWholeScaleWithItsShapeKept) {
    const RectCase cases[] = {
        {1280, 960, true, 0, {0, 0, 1280, 960}},
        {1280, 1024, true, 0, {0, 32, 1280, 960}},    // borders above and below
        {1600, 960, true, 0, {160, 0, 1280, 960}},    // borders left and right
        {1280, 1024, false, 0, {0, 112, 1280, 800}},  // square pixels: 8:5
        {1280, 960, true, 2, {320, 240, 640, 480}},   // fixed scale while it fits
        {1280, 960, true, 5, {0, 0, 1280, 960}},      // too large: the largest that fits
        {1919, 1080, true, 0, {319, 60, 1280, 960}},  // 4.5 would fit: 4, with borders
        {1000, 900, false, 3, {20, 150, 960, 600}},
        {320, 240, true, 1, {0, 0, 320, 240}},
        {333, 777, true, 0, {6, 268, 320, 240}},
        {300, 240, true, 0, {0, 7, 300, 225}},  // below scale 1: shrunk to fit
        {1, 1, true, 0, {0, 0, 1, 1}},
    };
    // Odd leftovers round down on the left and top: 333 x 777 leaves 13 and 537 pixels around a
    // 320 x 240 picture, hence 6 and 268.
    for (const RectCase& c : cases) {
        const PictureRect r = picture_rect(c.win_w, c.win_h, c.aspect, c.fixed);
        EXPECT_EQ(r.x, c.expected.x) << c.win_w << "x" << c.win_h;
        EXPECT_EQ(r.y, c.expected.y) << c.win_w << "x" << c.win_h;
        EXPECT_EQ(r.w, c.expected.w) << c.win_w << "x" << c.win_h;
        EXPECT_EQ(r.h, c.expected.h) << c.win_w << "x" << c.win_h;
    }
}

TEST(SdlGeometry, AnyOutputGetsTheLargestWholeScaleThatFitsCentred) {
    for (bool aspect : {true, false}) {
        const int32_t base_h = picture_base_height(aspect);
        // Both loops start at the size of scale 1, so the shrinking branch is never taken and the
        // width is a whole multiple of 320. The uneven steps vary the leftover pixels.
        for (int32_t w = 320; w <= 4000; w += 37) {
            for (int32_t h = base_h; h <= 3000; h += 41) {
                const PictureRect r = picture_rect(w, h, aspect, 0);
                // Derived from the rectangle itself, so the next check ties picture_rect to
                // picture_scale.
                const int32_t scale = r.w / PICTURE_WIDTH;
                ASSERT_EQ(scale, picture_scale(w, h, aspect, 0));
                ASSERT_EQ(r.w, PICTURE_WIDTH * scale) << w << "x" << h;
                ASSERT_EQ(r.h, base_h * scale) << w << "x" << h;
                ASSERT_LE(r.x + r.w, w);
                ASSERT_LE(r.y + r.h, h);
                // The next scale would not fit, and the borders are even.
                ASSERT_TRUE(PICTURE_WIDTH * (scale + 1) > w || base_h * (scale + 1) > h) << w << "x" << h;
                // An odd leftover cannot be split evenly, so the two borders may differ by one
                // pixel.
                ASSERT_LE(std::abs((w - r.x - r.w) - r.x), 1);
                ASSERT_LE(std::abs((h - r.y - r.h) - r.y), 1);
            }
        }
    }
}

// An output position and the layout units it must map to.
struct MouseCase {
    int32_t ox, oy;
    int16_t x, y;
};

TEST(SdlGeometry, WindowPositionsMapThroughBordersAndScaleToLayoutUnits) {
    // The picture is 1280 pixels wide for 640 units and 960 tall for 400. Position (164, 5) is
    // therefore 4 / 2 = 2 units across and 5 / 2.4 = 2 down, rounded down.
    const PictureRect r{160, 0, 1280, 960};  // a 1600 x 960 window
    const MouseCase cases[] = {
        {160, 0, 0, 0},        {0, 0, 0, 0},           // left border clamps
        {1439, 959, 638, 398}, {1599, 959, 638, 398},  // last pixel and right border
        {800, 480, 320, 200},  {162, 4, 1, 1},         // one layout unit is 2 x 2.4 window pixels
        {164, 5, 2, 2},        {160, 2, 0, 0},        {-50, -50, 0, 0}, {5000, 5000, 638, 398},
    };
    for (const MouseCase& c : cases) {
        const LayoutPoint p = output_to_layout(r, c.ox, c.oy);
        EXPECT_EQ(p.x, c.x) << c.ox << "," << c.oy;
        EXPECT_EQ(p.y, c.y) << c.ox << "," << c.oy;
    }
}

TEST(SdlGeometry, WarpLandsOnThePixelOfTheLayoutPoint) {
    // Sizes such as 1003 x 751 are no whole multiple of the screen, so rounding matters there. At
    // 320 x 200 each screen pixel has just one output pixel to land on.
    const PictureRect rects[] = {{0, 0, 1280, 960},   {160, 0, 1280, 960}, {7, 3, 1003, 751},
                                 {0, 112, 1280, 800}, {0, 0, 320, 200},    {11, 0, 977, 611}};
    for (const PictureRect& r : rects) {
        // Two layout units share a screen pixel, so even values visit each column and row once.
        for (int16_t x = 0; x <= 638; x += 2) {
            for (int16_t y = 0; y <= 398; y += 2) {
                int32_t ox = 0;
                int32_t oy = 0;
                layout_to_output(r, x, y, &ox, &oy);
                ASSERT_TRUE(output_inside_picture(r, ox, oy));
                const LayoutPoint back = output_to_layout(r, ox, oy);
                // Halves are compared because the way back may give the pixel's other unit: at
                // 1280 wide, unit 2 warps to 6, which maps back to 3, and both belong to pixel 1.
                ASSERT_EQ(back.x / 2, x / 2) << r.w << "x" << r.h << " at " << x;
                ASSERT_EQ(back.y / 2, y / 2) << r.w << "x" << r.h << " at " << y;
            }
        }
    }
}

// The right and bottom edges are exclusive: 160 + 1280 = 1440 and 32 + 960 = 992 are the first
// positions outside.
TEST(SdlGeometry, InsidePictureExcludesTheBorders) {
    const PictureRect r{160, 32, 1280, 960};
    EXPECT_TRUE(output_inside_picture(r, 160, 32));
    EXPECT_TRUE(output_inside_picture(r, 1439, 991));
    EXPECT_FALSE(output_inside_picture(r, 159, 500));
    EXPECT_FALSE(output_inside_picture(r, 1440, 500));
    EXPECT_FALSE(output_inside_picture(r, 500, 31));
    EXPECT_FALSE(output_inside_picture(r, 500, 992));
}

}  // namespace
