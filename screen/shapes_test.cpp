// SPDX-License-Identifier: GPL-2.0-or-later
#include "screen/shapes.h"

#include "testing/screen_fixture.h"

namespace {

using ShapesTest = ScreenTest;

struct Rect {
    int32_t x0, y0, x1, y1;  // inclusive
};

TEST_F(ShapesTest, BarsFillTheHalvedRectangleAndNothingElse) {
    struct Case {
        uint16_t x, y, width, height;
        // A separate flag is needed because Rect includes both corners: a zeroed one still means
        // the pixel at (0, 0), not an empty area.
        bool empty;
        Rect filled;
    };
    // The first bar starts at pixel (77, 103) and is 171 x 9 pixels, so its last column is 77 +
    // 171 - 1 = 247 and its last row 111.
    constexpr Case cases[] = {
        {154, 206, 342, 18, false, {77, 103, 247, 111}},
        {155, 207, 343, 19, false, {77, 103, 247, 111}},  // odd values round down
        {154, 206, 0, 18, true, {}},                      // a bar at 0 %
        {154, 206, 1, 18, true, {}},
        {154, 206, 2, 1, true, {}},
        {0, 0, 2, 2, false, {0, 0, 0, 0}},
        {600, 390, 200, 40, false, {300, 195, 319, 199}},  // cut at the surface's edges
        {640, 0, 20, 20, true, {}},
        {0, 400, 20, 20, true, {}},
    };
    for (const Case& c : cases) {
        SetUp();
        // A patterned background makes a stray write visible almost anywhere, where a plain one
        // shows only that the bar is there.
        fill_pattern();
        std::vector<uint8_t> expected = surface();
        if (!c.empty) paint(expected, c.filled.x0, c.filled.y0, c.filled.x1, c.filled.y1, 19);
        draw_bar(c.x, c.y, c.width, c.height, 19);
        EXPECT_EQ(surface(), expected) << c.x << ',' << c.y << ' ' << c.width << 'x' << c.height;
        EXPECT_TRUE(guard_intact());
    }
}

TEST_F(ShapesTest, OutlinesDrawTheHalfOpenRectangleLeavingOutSidesOnTheScreenEdge) {
    struct Case {
        uint16_t x1, y1, x2, y2;
        std::vector<Rect> sides;
    };
    // x2 and y2 are exclusive: x2 = 66 puts the right side in column 65. With x2 = 320 the right
    // side is left out, though column 319 is on the surface, while the top and bottom rows still
    // run to 319.
    const Case cases[] = {
        {13, 61, 66, 99, {{13, 61, 65, 61}, {13, 98, 65, 98}, {13, 61, 13, 98}, {65, 61, 65, 98}}},
        {10, 20, 320, 30, {{10, 20, 319, 20}, {10, 29, 319, 29}, {10, 20, 10, 29}}},
        {10, 20, 400, 30, {{10, 20, 319, 20}, {10, 29, 319, 29}, {10, 20, 10, 29}}},
        {10, 20, 50, 200, {{10, 20, 49, 20}, {10, 20, 10, 199}, {49, 20, 49, 199}}},
        {0, 0, 320, 200, {{0, 0, 319, 0}, {0, 0, 0, 199}}},
        {10, 20, 30, 21, {{10, 20, 29, 20}}},  // one pixel high: a single row
        {320, 10, 330, 20, {}},
        {10, 200, 20, 210, {}},
    };
    for (const Case& c : cases) {
        SetUp();
        fill_pattern();
        std::vector<uint8_t> expected = surface();
        // Sides share their corner pixels, which are painted twice in the same colour.
        for (const Rect& r : c.sides) paint(expected, r.x0, r.y0, r.x1, r.y1, 18);
        draw_outline(c.x1, c.y1, c.x2, c.y2, 18);
        EXPECT_EQ(surface(), expected) << c.x1 << ',' << c.y1 << " - " << c.x2 << ',' << c.y2;
        EXPECT_TRUE(guard_intact());
    }
}

}  // namespace
