// SPDX-License-Identifier: GPL-2.0-or-later
// The keyboard buffer: keystrokes, (scan code << 8) | character code, in
// arrival order. Filled by the frontend: the input script, or a window's key events.
#pragma once
#include <cstdint>

void host_push_key(uint8_t scan, uint8_t character);
bool host_key_buffered();
void host_key_buffer_clear();
