// How a setting's value stands in the one-line refusal on stderr: the value
// comes from outside, and a line end in it must not break that line.
#pragma once
#include <string>
#include <string_view>

// The text with its control bytes and DEL written as \xNN.
std::string printable(std::string_view text);

// "NAME=VALUE: WHY", with the value printable.
std::string setting_refusal(std::string_view name, std::string_view value, std::string_view why);
