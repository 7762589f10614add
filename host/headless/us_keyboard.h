// SPDX-License-Identifier: GPL-2.0-or-later
// The keys of a US keyboard that scripts can name: set-1 scan codes and the
// characters they give without and with shift.
#pragma once
#include <cstdint>
#include <string_view>

struct UsKey {
    std::string_view name;
    uint8_t scan;
    uint8_t plain;    // 0: no character
    uint8_t shifted;  // 0: no character
};

// The key of a name, matched without regard to case; nullptr when none.
const UsKey* us_key_by_name(std::string_view name);
// The key with that scan code; nullptr when no named key has it.
const UsKey* us_key_by_scan(uint8_t scan);
// The key that gives a character, with or without shift; nullptr when none does.
const UsKey* us_key_for_char(uint8_t character);
