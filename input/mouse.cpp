// SPDX-License-Identifier: GPL-2.0-or-later
#include "input/mouse.h"

#include <algorithm>

#include "input/platform_input.h"

namespace {

// Driver events are stored in mouse_state and then announced through pointer_mover; positions set
// by the program go the other way, capped before they reach the driver. start_mouse has to succeed
// first, since set_mouse_position does nothing while mouse_present is false.
MouseMoved pointer_mover = nullptr;

}  // namespace

int start_mouse(MouseMoved moved) {
    mouse_present = false;
    if (platform_mouse_reset() != -1) return 0;
    pointer_mover = moved;
    platform_mouse_register(MOUSE_EVENT_MASK, mouse_event_handler);
    set_mouse_range();
    platform_mouse_hide_cursor();
    mouse_present = true;
    return 1;
}

void stop_mouse() {
    platform_mouse_reset();
    pointer_mover = nullptr;
    mouse_present = false;
}

void set_mouse_range() {
    platform_mouse_set_range_x(0, MOUSE_MAX_X);
    platform_mouse_set_range_y(0, MOUSE_MAX_Y);
}

void set_mouse_position(int16_t x, int16_t y) {
    if (!mouse_present) return;
    if (x == -1 && y == -1) return;
    // Zero or less keeps the stored coordinate, which is still sent: (-1, 50) with x at 320 tells
    // the driver (320, 50).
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
    // Press is applied before release, so an event with both bits leaves the button up.
    if (events & MOUSE_EVENT_LEFT_PRESS) mouse_state.left_down = 1;
    if (events & MOUSE_EVENT_LEFT_RELEASE) mouse_state.left_down = 0;
    if (pointer_mover != nullptr) pointer_mover();
}
