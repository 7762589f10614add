// SPDX-License-Identifier: GPL-2.0-or-later
#include "screen/back_buffer.h"

#include <cstring>
#include <string>

#include "host/headless/script.h"
#include "host/mouse_driver.h"
#include "screen/palette.h"
#include "testing/screen_fixture.h"

namespace {

using VideoTest = ScreenTest;

std::vector<uint8_t> ramp_palette() {
    std::vector<uint8_t> p(PALETTE_BYTES);
    // The product wraps at 256, so entry 37 is 259 - 256 = 3. Neighbouring entries differ, which
    // exposes a shifted copy.
    for (uint32_t i = 0; i < PALETTE_BYTES; ++i) p[i] = uint8_t(i * 7);
    return p;
}

TEST_F(VideoTest, EnteringTheGraphicsModeSetsUpDisplayPaletteAndClip) {
    // Display and clip rectangle start out wrong, so the checks below pass only if the mode switch
    // resets both.
    std::memset(platform_display_memory(), 0x55, SCREEN_BYTES);
    set_clip_rect(5, 5, 10, 10);
    std::vector<uint8_t> palette = ramp_palette();
    set_graphics_mode(palette.data());
    EXPECT_EQ(saved_video_mode, VIDEO_MODE_TEXT);
    EXPECT_EQ(platform_get_video_mode(), VIDEO_MODE_320X200);
    EXPECT_EQ(display(), std::vector<uint8_t>(SCREEN_BYTES, 0));
    EXPECT_EQ(std::memcmp(host_display_palette(), palette.data(), PALETTE_BYTES), 0);
    const ClipRectangle full = {0, 0, 320, 200, 320, 200};
    // Comparing raw bytes works because the structure is six 32-bit fields with no padding.
    EXPECT_EQ(std::memcmp(&ClipRect, &full, sizeof full), 0);
    EXPECT_EQ(draw_target, BackBuffer);
    EXPECT_EQ(screen_width, 320);
    EXPECT_EQ(screen_height, 200);
}

TEST_F(VideoTest, ASecondModeSwitchKeepsTheFirstSavedModeForTheReturn) {
    std::vector<uint8_t> palette = ramp_palette();
    set_graphics_mode(palette.data());
    // By now the current mode is the graphics mode; saving it again would make the final check
    // fail.
    set_graphics_mode(palette.data());
    EXPECT_EQ(saved_video_mode, VIDEO_MODE_TEXT);
    restore_video_mode();
    EXPECT_EQ(platform_get_video_mode(), VIDEO_MODE_TEXT);
}

TEST_F(VideoTest, ClipRectStoresRightAndBottomAlongside) {
    set_clip_rect(10, 20, 300, 170);
    const ClipRectangle expected = {10, 20, 300, 170, 310, 190};
    EXPECT_EQ(std::memcmp(&ClipRect, &expected, sizeof expected), 0);
}

TEST_F(VideoTest, RestoringTheBackgroundReplacesEveryByte) {
    fill_pattern();
    // Gives the title picture contents of its own, so that the surface can match it only through
    // the copy.
    for (uint32_t i = 0; i < SCREEN_BYTES; ++i) title[i] = uint8_t(i * 13 + 1);
    restore_background();
    EXPECT_EQ(surface(), title);
    EXPECT_TRUE(guard_intact());
}

TEST_F(VideoTest, APresentedFrameIsTheBackBufferAndIsCounted) {
    fill_pattern();
    // The counter is compared with its value beforehand, so frames presented earlier do not
    // matter.
    const uint32_t frames = host_frames_presented();
    present_frame();
    EXPECT_EQ(display(), surface());
    EXPECT_EQ(host_frames_presented(), frames + 1);
}

TEST_F(VideoTest, TheFirstFrameAfterStartUpIsColourZeroWithoutPointer) {
    std::vector<uint8_t> palette = ramp_palette();
    set_graphics_mode(palette.data());
    // Dirtied after the mode switch, so the zeros expected below must come from present_frame's
    // copy and not from the switch clearing the display.
    std::memset(platform_display_memory(), 0x55, SCREEN_BYTES);
    present_frame();
    EXPECT_EQ(display(), std::vector<uint8_t>(SCREEN_BYTES, 0));
}

// The host runs the script only once the frame is complete, so a mouse event
// from the script moves the pointer on the display rather than being held off.
TEST_F(VideoTest, TheHostHearsOfTheFrameOnlyAfterThePointerIsOutAgain) {
    static const uint8_t rows[] = {1, 77, 0};
    const SpriteEntry dot{rows, 2, 2};
    current_pointer = &dot;
    ASSERT_EQ(start_mouse(pointer_follow_mouse), 1);
    std::string error;
    // Mouse coordinates are twice the pixel coordinates: 100 and 60 put the pointer at column 50,
    // row 30.
    ASSERT_TRUE(script_parse("mouse 100 60\n", "", error)) << error;
    script_start();
    // Its last call reports the frame, which runs the script and moves the pointer before this
    // returns.
    present_frame();
    EXPECT_EQ(platform_display_memory()[100 * 320 + 160], 0);  // the frame's pointer was erased
    // The pointer's pixel at its new place, drawn straight onto the display, as the surface check
    // below finds the back buffer still all zero.
    EXPECT_EQ(platform_display_memory()[30 * 320 + 50], 77);
    EXPECT_EQ(surface(), std::vector<uint8_t>(SCREEN_BYTES, 0));
}

}  // namespace
