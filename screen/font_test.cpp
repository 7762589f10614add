// SPDX-License-Identifier: GPL-2.0-or-later
#include "screen/font.h"

#include <cstring>
#include <string>

#include "testing/screen_fixture.h"

namespace {

// Checks text drawing by reading pixels back, either as a '#' and '.' picture or as a whole
// surface set against one built by hand. draw_text takes layout units, two to a pixel, while
// draw_text_centered and the expectations count pixels, so a position given to draw_text is halved
// before it is compared. A test that needs a second drawing or several cases calls SetUp again, so
// that one drawing does not show in the next comparison.
class FontTest : public ScreenTest {
protected:
    // The pixels of a region as text: '#' for the colour, '.' for anything else.
    std::string picture(int32_t x0, int32_t y0, int32_t columns, int32_t rows, uint8_t colour) {
        std::string out;
        for (int32_t y = y0; y < y0 + rows; ++y) {
            for (int32_t x = x0; x < x0 + columns; ++x) out += pixel(x, y) == colour ? '#' : '.';
            out += '\n';
        }
        return out;
    }
};

TEST_F(FontTest, GlyphsCoveringEveryRowPatternDrawAsTabulated) {
    // '#' is 5 7 5 7 5 0, '$' is 3 6 2 3 6 0, '%' is 5 1 2 4 5 0: all eight patterns.
    draw_text(20, 10, "#$%", 17);
    // Layout (20, 10) is pixel (10, 5). Three glyphs of four columns make 12, and the seventh row
    // lies below the six glyph rows, so a spill downwards would show.
    EXPECT_EQ(picture(10, 5, 12, 7, 17),
              "#.#..##.#.#.\n"
              "###.##....#.\n"
              "#.#..#...#..\n"
              "###..##.#...\n"
              "#.#.##..#.#.\n"
              "............\n"
              "............\n");
    EXPECT_TRUE(guard_intact());
}

TEST_F(FontTest, CharacterCodeOneTwentySevenIsASolidBlockAndDescendersUseTheSixthRow) {
    draw_text(0, 0,
              "\x7f"
              "g",
              9);
    EXPECT_EQ(picture(0, 0, 8, 6, 9),
              "###.....\n"
              "###..#..\n"
              "###.#.#.\n"
              "###..##.\n"
              "###...#.\n"
              "###.##..\n");
}

TEST_F(FontTest, SpaceAndBytesWithoutAGlyphDrawNothingButAdvanceFourPixels) {
    // The strings with an escape are split before B because B is a hexadecimal digit and would
    // otherwise become part of the escape.
    for (const char* text : {"A B",
                             "A\x01"
                             "B",
                             "A\x80"
                             "B"}) {
        SetUp();
        fill_pattern();
        std::vector<uint8_t> expected = surface();
        draw_text(0, 0, "A", 17);
        // Layout 16 is column 8, two advances of four pixels, where B must land if the middle
        // character takes up one cell.
        draw_text(16, 0, "B", 17);
        std::vector<uint8_t> separately = surface();
        SetUp();
        fill_pattern();
        draw_text(0, 0, text, 17);
        EXPECT_EQ(surface(), separately) << int(uint8_t(text[1]));
        // Without this the comparison above would also pass if neither drawing had changed a
        // pixel.
        EXPECT_NE(surface(), expected);
    }
}

TEST_F(FontTest, BackgroundShowsThroughGapsAndUnsetPixels) {
    fill_pattern();
    std::vector<uint8_t> expected = surface();
    draw_text(40, 60, "AO", 255);
    // 'A' is 2 5 7 5 5 0 and 'O' 2 5 5 5 2 0, from column 20 and row 30.
    const char* rows[] = {".#...#..", "#.#.#.#.", "###.#.#.", "#.#.#.#.", "#.#..#..", "........"};
    for (int32_t r = 0; r < 6; ++r)
        for (int32_t c = 0; c < 8; ++c)
            if (rows[r][c] == '#') expected[uint32_t((30 + r) * 320 + 20 + c)] = 255;
    EXPECT_EQ(surface(), expected);
}

TEST_F(FontTest, OddLayoutCoordinatesDrawAtTheEvenOnesBelow) {
    draw_text(257, 193, "KEST", 18);
    const std::vector<uint8_t> odd = surface();
    SetUp();
    draw_text(256, 192, "KEST", 18);
    EXPECT_EQ(surface(), odd);
    EXPECT_EQ(pixel(128, 96), 18);  // K's top-left pixel at column 128, row 96
}

TEST_F(FontTest, CenteredSeventeenCharacterTextStartsAtColumn129) {
    const std::string blocks(17, '\x7f');
    // The midpoint is (92 + 235) / 2 = 163, and 17 characters at two pixels each move the start 34
    // to the left, to column 129. The last block covers columns 193 to 195, and column 196 is its
    // gap.
    draw_text_centered(92, 235, 96, blocks.c_str(), 19);
    std::vector<uint8_t> expected(SCREEN_BYTES, 0);
    for (int32_t i = 0; i < 17; ++i) paint(expected, 129 + 4 * i, 96, 131 + 4 * i, 101, 19);
    EXPECT_EQ(surface(), expected);
    EXPECT_EQ(pixel(195, 101), 19);
    EXPECT_EQ(pixel(196, 96), 0);
}

TEST_F(FontTest, CenteringStartsTwoPixelsPerCharacterLeftOfTheRoundedDownMidpoint) {
    struct Case {
        uint16_t left, right;
        const char* text;
        int32_t first_column;
    };
    // For three characters between 92 and 236 the midpoint is 164, and 164 - 6 gives column 158.
    constexpr Case cases[] = {
        {92, 235, "\x7f", 161},          // mid 163
        {92, 235, "\x7f\x7f", 159},      // even n
        {92, 236, "\x7f\x7f\x7f", 158},  // mid 164
        {0, 319, "\x7f", 157},           // mid 159
    };
    for (const Case& c : cases) {
        SetUp();
        draw_text_centered(c.left, c.right, 50, c.text, 17);
        // Stays -1 if nothing was drawn, which matches no expected column.
        int32_t first = -1;
        for (int32_t x = 0; x < 320 && first < 0; ++x)
            if (pixel(x, 50) == 17) first = x;
        EXPECT_EQ(first, c.first_column) << c.left << ".." << c.right << " n=" << std::strlen(c.text);
    }
}

TEST_F(FontTest, EmptyTextDrawsNothing) {
    fill_pattern();
    const std::vector<uint8_t> before = surface();
    draw_text_centered(92, 235, 96, "", 17);
    draw_text(10, 10, "", 17);
    EXPECT_EQ(surface(), before);
}

TEST_F(FontTest, TextPastTheRightOrBottomEdgeWritesOnlyPixelsOnTheSurface) {
    // Column 318 is the cell's first column: its last column would wrap to the next row.
    draw_text(636, 394, "\x7f\x7f", 17);
    // The first block starts at column 318 and row 197, so two columns and three rows fit. The
    // second would start at column 322 and leaves nothing.
    std::vector<uint8_t> expected(SCREEN_BYTES, 0);
    paint(expected, 318, 197, 319, 199, 17);
    EXPECT_EQ(surface(), expected);
    EXPECT_TRUE(guard_intact());
}

}  // namespace
