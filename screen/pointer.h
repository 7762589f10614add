// SPDX-License-Identifier: GPL-2.0-or-later
// The mouse pointer, drawn into every frame and moved on the display between frames.
#pragma once
#include <cstdint>

#include "screen/sprite.h"

constexpr uint32_t POINTER_SAVE_BYTES = 1088;

// What lies under the pointer on the surface it was last drawn into.
extern uint8_t pointer_save_buffer[POINTER_SAVE_BYTES];
extern bool save_under_valid;
extern int16_t pointer_pos_x;  // layout units
extern int16_t pointer_pos_y;
extern bool pointer_in_frame;
extern const SpriteEntry* current_pointer;

// The save-under block for a pointer at (ux, uy) layout units: it starts at
// pixel (x, y) and is cut at the right and bottom edges of the screen.
struct PointerBlock {
    int32_t x, y, columns, rows;
};
PointerBlock pointer_block(int16_t ux, int16_t uy);

void pointer_into_frame();
void pointer_out_of_frame();
void move_pointer_on_screen();
// The mouse handler's part: the pointer follows the mouse on the display,
// unless a frame is being presented, which draws the pointer itself.
void pointer_follow_mouse();
