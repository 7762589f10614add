// SPDX-License-Identifier: GPL-2.0-or-later
#include "screen/pointer.h"

#include <cstddef>
#include <cstring>

#include "host/mouse_driver.h"
#include "testing/screen_fixture.h"

namespace {

// A 4 x 5 pointer image with a transparent pixel and a short last row.
constexpr uint8_t POINTER_ROWS[] = {
    4,    11, 12, 13, 14, 0,  //
    4,    21, 22, 23, 24, 0,  //
    0xFF, 2,  32, 33, 0,      // one transparent pixel first
    4,    41, 42, 43, 44, 0,  //
    1,    51, 0,
};
// The same image as POINTER_ROWS, decoded. A -1 marks a pixel that a skip passes over or that lies
// after the end of a short row, where the background must stay.
constexpr int16_t POINTER_PIXELS[5][4] = {
    {11, 12, 13, 14}, {21, 22, 23, 24}, {-1, 32, 33, -1}, {41, 42, 43, 44}, {51, -1, -1, -1}};

class PointerTest : public ScreenTest {
protected:
    // Sizes are in layout units, so 8 x 10 stands for 4 x 5 pixels.
    SpriteEntry image{POINTER_ROWS, 8, 10};

    void SetUp() override {
        ScreenTest::SetUp();
        // Points into this test object, so the pointer has to be set afresh for each test.
        current_pointer = &image;
    }

    // A failed ASSERT_EQ leaves only this helper; the calling test carries on.
    void start() { ASSERT_EQ(start_mouse(pointer_follow_mouse), 1); }

    // A surface with the pointer image drawn at the pixel position of (ux, uy).
    static std::vector<uint8_t> with_pointer(std::vector<uint8_t> s, int16_t ux, int16_t uy) {
        for (int32_t r = 0; r < 5; ++r)
            for (int32_t c = 0; c < 4; ++c) {
                const int32_t x = ux / 2 + c, y = uy / 2 + r;
                // Pixels beyond the right or bottom edge are dropped. Without the test on x,
                // column 320 would land at the start of the next row.
                if (POINTER_PIXELS[r][c] >= 0 && x < 320 && y < 200)
                    s[uint32_t(y * 320 + x)] = uint8_t(POINTER_PIXELS[r][c]);
            }
        return s;
    }

    static void fill_display() {
        uint8_t* d = platform_display_memory();
        // Values run from 90 to 100, apart from the image's 11 to 51. As 320 % 11 is 1, the
        // pattern shifts by one column per row, so a block put back one row off would show.
        for (uint32_t i = 0; i < SCREEN_BYTES; ++i) d[i] = uint8_t(90 + i % 11);
    }
};

TEST_F(PointerTest, TheSaveUnderBlockIsCutAtTheRightAndBottomEdges) {
    struct Case {
        int16_t ux, uy;
        PointerBlock block;
    };
    // At (577, 335) the block starts at pixel (288, 167) and just fits, with 32 columns and 33
    // rows left. Two units further each way it loses one column and one row.
    constexpr Case cases[] = {
        {300, 200, {150, 100, 32, 33}}, {638, 200, {319, 100, 1, 33}},  {300, 398, {150, 199, 32, 1}},
        {0, 0, {0, 0, 32, 33}},         {577, 335, {288, 167, 32, 33}}, {579, 337, {289, 168, 31, 32}},
    };
    for (const Case& c : cases) {
        const PointerBlock b = pointer_block(c.ux, c.uy);
        EXPECT_EQ(b.x, c.block.x) << c.ux << ',' << c.uy;
        EXPECT_EQ(b.y, c.block.y) << c.ux << ',' << c.uy;
        EXPECT_EQ(b.columns, c.block.columns) << c.ux << ',' << c.uy;
        EXPECT_EQ(b.rows, c.block.rows) << c.ux << ',' << c.uy;
    }
}

TEST_F(PointerTest, EveryPresentedFrameShowsThePointerAndTheBackBufferKeepsNoTraceOfIt) {
    struct At {
        int16_t x, y;
    };
    for (const At at : {At{300, 200}, At{638, 200}, At{300, 398}, At{638, 398}, At{0, 0}}) {
        SetUp();
        start();
        // Written directly, without an event, so the pointer reaches the display through
        // present_frame alone.
        mouse_state.x = at.x;
        mouse_state.y = at.y;
        fill_pattern();
        const std::vector<uint8_t> frame = surface();
        present_frame();
        EXPECT_EQ(display(), with_pointer(frame, at.x, at.y)) << at.x << ',' << at.y;
        // The back buffer must be as it was before, which shows that the pointer was taken out
        // again after the copy to the display.
        EXPECT_EQ(surface(), frame) << at.x << ',' << at.y;
        EXPECT_TRUE(guard_intact());
        EXPECT_FALSE(pointer_in_frame);
        EXPECT_EQ(pointer_pos_x, at.x);
        EXPECT_EQ(pointer_pos_y, at.y);
        // The block holds the frame's own pixels under the pointer, row after row.
        const PointerBlock b = pointer_block(at.x, at.y);
        for (int32_t r = 0; r < b.rows; ++r)
            EXPECT_EQ(std::memcmp(pointer_save_buffer + std::ptrdiff_t{r} * b.columns,
                                  &frame[uint32_t((b.y + r) * 320 + b.x)], size_t(b.columns)),
                      0)
                << "row " << r;
    }
}

TEST_F(PointerTest, WithoutAMouseAFrameHasNoPointer) {
    fill_pattern();
    present_frame();
    EXPECT_EQ(display(), surface());
    // save_under_pointer would have set this flag, so it shows that nothing was saved.
    EXPECT_FALSE(save_under_valid);
}

TEST_F(PointerTest, TheFirstEventRestoresNothingThenSavesAndDraws) {
    fill_display();
    const std::vector<uint8_t> before = display();
    start();
    // No save exists yet, so the restore step returns at once. Otherwise it would copy the unused
    // buffer over the display.
    host_mouse_event(MOUSE_EVENT_MOVE, 100, 100);
    EXPECT_EQ(display(), with_pointer(before, 100, 100));
    EXPECT_TRUE(save_under_valid);
}

TEST_F(PointerTest, AnEventDuringAPresentationOnlyRecordsThePosition) {
    start();
    fill_pattern();
    present_frame();
    const std::vector<uint8_t> shown = display();
    const std::vector<uint8_t> saved(pointer_save_buffer, pointer_save_buffer + POINTER_SAVE_BYTES);
    // Set by hand to stand for the time between pointer_into_frame and pointer_out_of_frame, when
    // the save buffer belongs to the back buffer.
    pointer_in_frame = true;
    host_mouse_event(MOUSE_EVENT_MOVE, 10, 12);
    EXPECT_EQ(mouse_state.x, 10);
    EXPECT_EQ(mouse_state.y, 12);
    EXPECT_EQ(display(), shown);
    // An event that saved here would replace the pixels that pointer_out_of_frame has yet to put
    // back.
    EXPECT_EQ(std::vector<uint8_t>(pointer_save_buffer, pointer_save_buffer + POINTER_SAVE_BYTES), saved);
    // The flag is a global, so it is cleared here for code that runs later.
    pointer_in_frame = false;
}

TEST_F(PointerTest, MovingAcrossAStillScreenAndBackShowsThePresentedFrame) {
    start();
    fill_pattern();
    const std::vector<uint8_t> frame = surface();
    present_frame();
    const std::vector<uint8_t> presented = display();
    struct At {
        int16_t x, y;
    };
    // The stops alternate between full and cut blocks: (638, 398) saves a single pixel and (0, 0)
    // a full 32 x 33. Each move therefore has to restore with the shape of the block before it.
    for (const At at :
         {At{310, 210}, At{638, 398}, At{0, 0}, At{637, 1}, At{2, 397}, At{301, 199}, At{320, 200}}) {
        host_mouse_event(MOUSE_EVENT_MOVE, at.x, at.y);
        EXPECT_EQ(display(), with_pointer(frame, at.x, at.y)) << at.x << ',' << at.y;
    }
    // The last stop, (320, 200), is expected to be where the pointer stood when the frame was
    // presented, so the round trip must give the same display.
    EXPECT_EQ(display(), presented);
}

TEST_F(PointerTest, DrawingOnTheDisplayLeavesDrawTargetAndClipRectAsFound) {
    start();
    // The rectangle ends at column 106 and row 58, while the event at (400, 300) puts the pointer
    // at pixel (200, 150), well outside it.
    set_clip_rect(7, 9, 100, 50);
    const ClipRectangle clip = ClipRect;
    host_mouse_event(MOUSE_EVENT_MOVE, 400, 300);
    EXPECT_EQ(draw_target, BackBuffer);
    EXPECT_EQ(std::memcmp(&ClipRect, &clip, sizeof clip), 0);
    // The pointer was drawn against the whole screen, not the clip rectangle.
    EXPECT_EQ(display(), with_pointer(std::vector<uint8_t>(SCREEN_BYTES, 0), 400, 300));
    // Presenting draws the pointer through the back buffer, which has to put the clip rectangle
    // back as well.
    present_frame();
    EXPECT_EQ(std::memcmp(&ClipRect, &clip, sizeof clip), 0);
    EXPECT_EQ(display(), with_pointer(std::vector<uint8_t>(SCREEN_BYTES, 0), 400, 300));
}

}  // namespace
