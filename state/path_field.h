// SPDX-License-Identifier: GPL-2.0-or-later
// What the install-path field holds and takes, shared by the editor, the
// restore script and a frontend that types the path for the user.
#pragma once
#include <cstdint>

constexpr const char* DEFAULT_INSTALL_DIR = "C:\\KEST";
constexpr uint32_t PATH_MAX_CHARS = 350;

void to_upper_char(char& character);
// Whether the editor stores this character (after to_upper_char); it drops
// every other one but Backspace and Enter.
bool path_field_takes(char character);
