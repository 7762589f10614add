// SPDX-License-Identifier: GPL-2.0-or-later
// The keyboard, polled once per frame.
#pragma once
#include <cstdint>

constexpr uint8_t SCAN_ESC = 0x01;
constexpr uint8_t SCAN_E = 0x12;
constexpr uint8_t SCAN_Y = 0x15;
constexpr uint8_t SCAN_O = 0x18;
constexpr uint8_t SCAN_ENTER = 0x1C;
constexpr uint8_t SCAN_F = 0x21;
constexpr uint8_t SCAN_N = 0x31;
constexpr uint8_t SCAN_SPACE = 0x39;

void poll_keyboard();  // sets last_scan_code
// Waits for a keystroke and takes it, (scan code << 8) | character code, as
// an editor reads its keys; -1 when the program is asked to end instead.
int32_t wait_for_key();
