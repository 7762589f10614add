// SPDX-License-Identifier: GPL-2.0-or-later
#include "state/path_field.h"

// Upper-cases and filters path characters: codes 32 (blank) to 122 ('z') pass, and only a to z are
// changed.
bool path_field_takes(char character) { return character >= 32 && character <= 122; }

void to_upper_char(char& character) {
    if (character >= 'a' && character <= 'z') character = static_cast<char>(character - 'a' + 'A');
}
