// SPDX-License-Identifier: GPL-2.0-or-later
// Display mode, the BackBuffer and its presentation, the clip rectangle.
#pragma once
#include <cstdint>

#include "resources/resource_list.h"

constexpr uint32_t SCREEN_BYTES = 64000;

struct ClipRectangle {
    uint32_t left, top, width, height, right, bottom;
};

extern uint8_t* draw_target;  // the BackBuffer, except while the pointer is drawn on the display
extern int32_t screen_width;
extern int32_t screen_height;
extern ClipRectangle ClipRect;
extern uint16_t saved_video_mode;  // 0: none kept yet

// The off-screen image is the memory-only resource W_SCREEN.
inline uint8_t*& BackBuffer = W_SCREEN;

// Also points draw_target at the BackBuffer, which is loaded by then.
void set_graphics_mode(uint8_t* palette);
void restore_video_mode();
void set_clip_rect(uint16_t x, uint16_t y, uint16_t width, uint16_t height);
void restore_background();
void present_frame();
