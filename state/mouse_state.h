// SPDX-License-Identifier: GPL-2.0-or-later
// Where the mouse is, as its event handler last stored it: written by the
// input room, read by the pointer and the title screen.
#pragma once
#include <cstdint>

struct MouseState {
    int16_t x;  // layout units
    int16_t y;
    uint16_t left_down;
};

extern MouseState mouse_state;
extern bool mouse_present;  // the mouse and its pointer are active
