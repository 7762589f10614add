// SPDX-License-Identifier: GPL-2.0-or-later
#include "screen/sprite.h"

#include "testing/screen_fixture.h"

namespace {

// Checks sprite loading, drawing and clipping against a second, simpler model. A picture is held
// as plain pixels, encoded into run-length rows and loaded through prepare_sprite_bank.
// expected_after then places the same pixels one by one on a copy of the surface, with its own
// halving and clipping, and the result is compared with what draw_sprite leaves. That copy starts
// from the current surface, so it has to be taken after the background is filled and before the
// sprite is drawn.
constexpr int16_t CLEAR = -1;  // a transparent pixel in a picture

struct Rect {
    int32_t left, top, width, height;
};

// A picture of palette indices, rows top first, CLEAR for transparent pixels.
struct Picture {
    int32_t width, height;
    std::vector<int16_t> pixels;
    int16_t at(int32_t x, int32_t y) const { return pixels[uint32_t(y * width + x)]; }
};

// Encodes a picture as run-length rows. Runs longer than 127 are not needed here.
std::vector<uint8_t> encode(const Picture& p) {
    std::vector<uint8_t> out;
    for (int32_t y = 0; y < p.height; ++y) {
        int32_t last = p.width;  // trailing transparent pixels are not stored
        while (last > 0 && p.at(last - 1, y) == CLEAR) --last;
        for (int32_t x = 0; x < last;) {
            // The skip loop has no bound of its own. It ends because trimming left an opaque pixel
            // at last - 1.
            int32_t skip = 0;
            while (p.at(x + skip, y) == CLEAR) ++skip;
            // The negative count is stored as a byte, so a skip of one pixel becomes 0xFF.
            if (skip > 0) out.push_back(uint8_t(-skip));
            x += skip;
            int32_t run = 0;
            while (x + run < last && p.at(x + run, y) != CLEAR) ++run;
            out.push_back(uint8_t(run));
            for (int32_t i = 0; i < run; ++i) out.push_back(uint8_t(p.at(x + i, y)));
            x += run;
        }
        // A wholly transparent row is this zero alone, so it still counts as a row.
        out.push_back(0);
    }
    return out;
}

// A 16 x 17 test picture: distinct colours, transparent holes, a literal 0.
Picture test_picture() {
    Picture p{16, 17, std::vector<int16_t>(size_t{16} * 17)};
    for (int32_t y = 0; y < p.height; ++y)
        for (int32_t x = 0; x < p.width; ++x) {
            // Colours run from 1 to 250, so the single 0 set below is the picture's only one.
            int16_t v = int16_t(1 + (y * 16 + x) % 250);
            if ((x + y) % 5 == 0) v = CLEAR;
            if (x == 15 && y % 3 == 0) v = CLEAR;  // rows that end early
            p.pixels[uint32_t(y * 16 + x)] = v;
        }
    // Pixel (1, 0) is not one of the transparent ones, since (1 + 0) % 5 is 1.
    p.pixels[1] = 0;  // drawn in colour 0, unlike a skip
    return p;
}

class SpriteTest : public ScreenTest {
protected:
    Picture picture = test_picture();
    std::vector<uint8_t> data;
    std::vector<uint8_t> table;

    void SetUp() override {
        ScreenTest::SetUp();
        data.assign(5, 0xEE);  // the sprite's data does not start at 0
        const std::vector<uint8_t> rows = encode(picture);
        data.insert(data.end(), rows.begin(), rows.end());
        // Rows of another sprite follow, so reading one row too many shows.
        for (int i = 0; i < 40; ++i) data.insert(data.end(), {4, 250, 250, 250, 250, 0});
        // One record: data offset 5 with the low byte first, past the five filler bytes, then the
        // size in pixels.
        table = {5, 0, 0, 0, uint8_t(picture.width), uint8_t(picture.height)};
        // The bank now points into data, which must not grow or move after this.
        prepare_sprite_bank(table.data(), table.data() + table.size(), data.data());
    }

    // Where each pixel of the picture lands, kept only inside the clip rectangle.
    std::vector<uint8_t> expected_after(int16_t x, int16_t y, Rect clip) const;
};

std::vector<uint8_t> SpriteTest::expected_after(int16_t x, int16_t y, Rect clip) const {
    std::vector<uint8_t> out = surface();
    // Rounds down without a shift: -5 gives -(6 / 2) = -3 and -6 gives -(7 / 2) = -3, as x >> 1
    // does.
    const int32_t px = x >= 0 ? x / 2 : -((1 - x) / 2);
    const int32_t py = y >= 0 ? y / 2 : -((1 - y) / 2);
    for (int32_t r = 0; r < picture.height; ++r)
        for (int32_t c = 0; c < picture.width; ++c) {
            const int32_t cx = px + c, cy = py + r;
            // cx and cy count from the clip corner, so they are compared with its size. The corner
            // is added only when the pixel is stored.
            if (picture.at(c, r) == CLEAR || cx < 0 || cy < 0 || cx >= clip.width || cy >= clip.height) continue;
            out[uint32_t((clip.top + cy) * 320 + clip.left + cx)] = uint8_t(picture.at(c, r));
        }
    return out;
}

TEST_F(SpriteTest, PreparingDoublesTheSizesAndResolvesTheDataOffset) {
    // Thirteen bytes hold two whole records of six and one byte over. The first offset, 0x02 0x01,
    // reads as 0x102.
    const std::vector<uint8_t> two = {0x02, 0x01, 0, 0, 12, 17, 5, 0, 0, 0, 16, 17, 9};
    std::vector<uint8_t> big(0x300, 0);
    prepare_sprite_bank(two.data(), two.data() + two.size(), big.data());
    ASSERT_EQ(sprite_bank_count, 2u);  // the three bytes of an unfinished record are left out
    EXPECT_EQ(SpriteBank[0].data, big.data() + 0x102);
    EXPECT_EQ(SpriteBank[0].width, 24);
    EXPECT_EQ(SpriteBank[0].height, 34);
    EXPECT_EQ(SpriteBank[1].data, big.data() + 5);
}

TEST_F(SpriteTest, ATwelveBySeventeenRecordDrawsTwelveBySeventeenPixels) {
    Picture solid{12, 17, std::vector<int16_t>(size_t{12} * 17, 7)};
    const std::vector<uint8_t> rows = encode(solid);
    const uint8_t record[] = {0, 0, 0, 0, 12, 17};
    prepare_sprite_bank(record, record + 6, rows.data());
    draw_sprite(40, 20, SpriteBank[0]);
    std::vector<uint8_t> expected(SCREEN_BYTES, 0);
    // Layout (40, 20) is pixel (20, 10), and 12 x 17 pixels from there end at column 31 and row
    // 26. The doubled sizes in the entry must be halved again to give this.
    paint(expected, 20, 10, 31, 26, 7);
    EXPECT_EQ(surface(), expected);
}

TEST_F(SpriteTest, SpritesAreClippedAtEveryEdgeOfTheClipRectangle) {
    struct Case {
        int16_t x, y;
        const char* what;
    };
    // The sprite is 16 x 17 pixels, so positions sit on both sides of each limit. At x = 606 it
    // spans columns 303 to 318 and takes the fast path; at 608 it reaches 319 and takes the
    // clipped one. At y = 368 it starts in row 184 and loses one row.
    constexpr Case cases[] = {
        {100, 60, "inside, block copies"},
        {620, 60, "px 310: columns 310 to 319 only"},
        {638, 60, "px 319: first column in column 319"},
        {-6, 60, "px -3: columns 3 on from column 0"},
        {-5, 60, "-5 halves to -3 as well"},
        {100, -4, "py -2: rows 2 on from row 0"},
        {100, -3, "-3 halves to -2"},
        {100, 390, "py 195: the first 5 rows"},
        {100, 368, "py 184: the last row would be row 200"},
        {-6, -4, "top-left corner"},
        {630, 392, "bottom-right corner"},
        {-32, 60, "wholly left"},
        {640, 60, "wholly right"},
        {100, -34, "wholly above"},
        {100, 400, "wholly below"},
        {606, 60, "px 303: the last column at 318 is inside"},
        {608, 60, "px 304: reaching column 319 takes the clipped path"},
    };
    for (const Case& c : cases) {
        SetUp();
        fill_pattern();
        const std::vector<uint8_t> expected = expected_after(c.x, c.y, {0, 0, 320, 200});
        draw_sprite(c.x, c.y, SpriteBank[0]);
        EXPECT_EQ(surface(), expected) << c.what;
        EXPECT_TRUE(guard_intact()) << c.what;
    }
}

TEST_F(SpriteTest, PositionsCountFromTheClipRectanglesCornerAndClipToItsSize) {
    // At (170, 10) the sprite starts 85 columns into the clip and would need column 100, one past
    // the last. At (-10, -10) it loses its first five columns and rows.
    constexpr Rect clip = {40, 30, 100, 50};
    struct At {
        int16_t x, y;
    };
    // (10, 68): the last row would land on row 51 of the clip, still on the surface.
    for (const At at : {At{10, 10}, At{190, 90}, At{-10, -10}, At{10, 68}, At{170, 10}}) {
        SetUp();
        fill_pattern();
        set_clip_rect(clip.left, clip.top, clip.width, clip.height);
        const std::vector<uint8_t> expected = expected_after(at.x, at.y, clip);
        draw_sprite(at.x, at.y, SpriteBank[0]);
        // The whole surface is compared, so a pixel drawn outside the clip but still on the screen
        // also fails.
        EXPECT_EQ(surface(), expected) << at.x << ',' << at.y;
    }
}

TEST_F(SpriteTest, LiteralZeroIsDrawnAndSkipsKeepTheSurface) {
    fill_pattern();
    draw_sprite(0, 0, SpriteBank[0]);
    EXPECT_EQ(pixel(1, 0), 0);    // literal 0
    EXPECT_EQ(pixel(0, 0), 200);  // skip: (0 + 0) % 5 == 0, pattern value kept
    // The pixel after the literal 0 shows that a 0 inside a run is not taken for the end of the
    // row.
    EXPECT_EQ(pixel(2, 0), picture.at(2, 0));
}

TEST_F(SpriteTest, AnEntryOfHeightZeroDrawsNothing) {
    fill_pattern();
    const std::vector<uint8_t> before = surface();
    // A copy is changed, so the bank entry keeps its height. Data and width still describe a
    // sprite that could be drawn.
    SpriteEntry empty = SpriteBank[0];
    empty.height = 0;
    draw_sprite(100, 100, empty);
    EXPECT_EQ(surface(), before);
}

}  // namespace
