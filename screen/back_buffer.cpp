// SPDX-License-Identifier: GPL-2.0-or-later
#include "screen/back_buffer.h"

#include <cstring>

#include "screen/palette.h"
#include "screen/platform_display.h"
#include "screen/pointer.h"
#include "state/mouse_state.h"

// Frames are composed in an off-screen buffer and copied whole to the display. set_graphics_mode
// must run before drawing, as draw_target is null until then. present_frame puts the pointer in
// just for the copy and reports the frame last.
uint8_t* draw_target = nullptr;
int32_t screen_width = 320;
int32_t screen_height = 200;
ClipRectangle ClipRect = {0, 0, 320, 200, 320, 200};
uint16_t saved_video_mode = 0;

void set_graphics_mode(uint8_t* palette) {
    const uint16_t previous = platform_get_video_mode();
    // Zero means nothing is saved yet, so a repeated call does not replace the mode
    // restore_video_mode returns to.
    if (saved_video_mode == 0) saved_video_mode = previous;
    screen_width = 320;
    screen_height = 200;
    draw_target = BackBuffer;
    platform_set_video_mode(VIDEO_MODE_320X200);
    write_palette(palette);
    set_clip_rect(0, 0, 320, 200);
}

void restore_video_mode() { platform_set_video_mode(saved_video_mode); }

void set_clip_rect(uint16_t x, uint16_t y, uint16_t width, uint16_t height) {
    ClipRect = {x, y, width, height, uint32_t{x} + width, uint32_t{y} + height};
}

void restore_background() { std::memcpy(BackBuffer, title_picture, SCREEN_BYTES); }

void present_frame() {
    if (mouse_present) pointer_into_frame();
    std::memcpy(platform_display_memory(), BackBuffer, SCREEN_BYTES);
    if (mouse_present) pointer_out_of_frame();
    platform_frame_presented();
}
