// SPDX-License-Identifier: GPL-2.0-or-later
// The PC keyboard's set-1 make code of each physical key that SDL reports.
#pragma once
#include <SDL.h>

#include <cstdint>

// 0 for a key that a PC keyboard's main block, function keys, cursor block
// and keypad do not have. Extended keys (cursor block, keypad Enter and
// slash, right Ctrl and Alt) give the second byte of their two-byte code.
uint8_t set1_scan_code(SDL_Scancode key);

// Shift, Ctrl, Alt, the system keys and the locks: pressing them alone puts
// no keystroke into the PC's keyboard buffer.
bool is_modifier_key(SDL_Scancode key);
