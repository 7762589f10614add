// SPDX-License-Identifier: GPL-2.0-or-later
// An emulated mouse driver: presence, the registered handler and its event
// mask, the range and the position. Events are delivered on the main thread.
#pragma once
#include <cstdint>

struct MouseDriverView {
    bool present;
    bool handler_registered;
    uint16_t event_mask;
    bool cursor_hidden;
    int16_t x, y;
    int16_t min_x, max_x, min_y, max_y;
};

void host_mouse_set_present(bool present);  // KEST_MOUSE
// An event at (x, y): clamped to the range, stored, then handed to the handler
// when it was registered for any of the event bits.
void host_mouse_event(uint16_t events, int16_t x, int16_t y);
MouseDriverView host_mouse_view();
void host_mouse_reset_driver();  // present, no handler, full layout range (for tests)
