// SPDX-License-Identifier: GPL-2.0-or-later
// The install-path field: a one-line editor on install_dir and the check of
// what was typed.
#pragma once
#include <cstdint>
#include <span>

#include "state/path_field.h"

constexpr uint32_t PATH_VISIBLE_CHARS = 24;
// Where the field's text starts, in layout units, and a character's size in pixels.
constexpr uint16_t PATH_FIELD_X = 216;
constexpr uint16_t PATH_FIELD_Y = 176;
constexpr uint32_t PATH_CHAR_PIXELS = 4;
constexpr uint32_t PATH_CHAR_ROWS = 6;

// Resets install_dir to the default, edits it until Enter and checks it:
// STATE_CHECK_ORIGINAL, or STATE_FILE_ERROR with MSG_BAD_PATH. When the
// program is asked to end while the editor waits, the state is left alone.
void enter_install_path();
// Edits the text in buffer, of which the first `length` characters are
// filled, under the prompt, until Enter. False when the program was asked to
// end instead.
bool edit_line(std::span<char> buffer, const char* prompt, uint32_t length);
