// SPDX-License-Identifier: GPL-2.0-or-later
// What the input code needs of the host: the BIOS keyboard buffer and the
// mouse driver. Implemented in host/.
#pragma once
#include <cstdint>

// Keyboard: keystrokes wait in order; a keystroke is (scan code << 8) | character code.
bool platform_key_waiting();   // does not take it
uint16_t platform_take_key();  // only after platform_key_waiting answered true
// Blocks until a keystroke arrives and takes it; -1 when the program is asked to end.
int32_t platform_wait_key();

// Mouse driver.
using MouseEventHandler = void (*)(uint16_t events, int16_t x, int16_t y);
int16_t platform_mouse_reset();  // -1 when a driver is present; removes the handler
void platform_mouse_register(uint16_t event_mask, MouseEventHandler handler);
void platform_mouse_hide_cursor();
void platform_mouse_set_position(int16_t x, int16_t y);
void platform_mouse_set_range_x(int16_t min, int16_t max);
void platform_mouse_set_range_y(int16_t min, int16_t max);
