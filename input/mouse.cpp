// SPDX-License-Identifier: GPL-2.0-or-later
#include "input/mouse.h"

#include <algorithm>
#include <new>

#include "input/platform_input.h"
#include "screen/pointer.h"

MouseState mouse_state = {320, 200, 0};
bool mouse_present = false;
uint8_t* pointer_save_buffer = nullptr;

namespace {

void free_save_buffer() {
    delete[] pointer_save_buffer;
    pointer_save_buffer = nullptr;
}

}  // namespace

int start_mouse() {
    mouse_present = false;
    if (platform_mouse_reset() != -1) return 0;
    platform_mouse_register(MOUSE_EVENT_MASK, mouse_event_handler);
    set_mouse_range();
    free_save_buffer();  // a second start must not leak the first buffer
    pointer_save_buffer = new (std::nothrow) uint8_t[POINTER_SAVE_BYTES];
    if (pointer_save_buffer == nullptr) return 0;
    platform_mouse_hide_cursor();
    mouse_present = true;
    return 1;
}

void stop_mouse() {
    platform_mouse_reset();
    free_save_buffer();
    mouse_present = false;
}

void set_mouse_range() {
    platform_mouse_set_range_x(0, MOUSE_MAX_X);
    platform_mouse_set_range_y(0, MOUSE_MAX_Y);
}

void set_mouse_position(int16_t x, int16_t y) {
    if (!mouse_present) return;
    if (x == -1 && y == -1) return;
    if (x <= 0) {
        x = mouse_state.x;
    } else {
        x = std::min(x, MOUSE_MAX_X);
        mouse_state.x = x;
    }
    if (y <= 0) {
        y = mouse_state.y;
    } else {
        y = std::min(y, MOUSE_MAX_Y);
        mouse_state.y = y;
    }
    platform_mouse_set_position(x, y);
}

void mouse_event_handler(uint16_t events, int16_t x, int16_t y) {
    mouse_state.x = x;
    mouse_state.y = y;
    if (events & MOUSE_EVENT_LEFT_PRESS) mouse_state.left_down = 1;
    if (events & MOUSE_EVENT_LEFT_RELEASE) mouse_state.left_down = 0;
    if (!pointer_in_frame) move_pointer_on_screen();
}
