// SPDX-License-Identifier: GPL-2.0-or-later
// How a setting's value stands in the one-line refusal on stderr: the value
// comes from outside, and a line end in it must not break that line.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// Two upper-case hex digits.
std::string hex_byte(uint8_t byte);

// The text with its control bytes and DEL written as \xNN.
std::string printable(std::string_view text);
// The same, and bytes above 127 too: for a value refused for holding them.
std::string printable_ascii(std::string_view text);

// "PROGRAM: NAME=VALUE: WHY", with the value printable.
std::string setting_refusal(std::string_view name, std::string_view value, std::string_view why);

// A leading "~/" (or "~" alone) as $HOME, as a shell and DOSBox's
// configuration files read it; anything else, or no HOME, as it stands.
std::string home_expanded(std::string_view value);
// The other way round, for what a person reads: a path in $HOME with "~"
// in its place; any other as it stands.
std::string home_shortened(std::string_view path);
