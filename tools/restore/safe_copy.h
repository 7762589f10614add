// SPDX-License-Identifier: GPL-2.0-or-later
// Writing a file so that it is either as it was or complete.
#pragma once
#include <cstdint>
#include <span>
#include <string>

// The name a file is written under until it is complete, beside it.
std::string temporary_name(const std::string& target);

// Copies `from` onto `to` (host paths): written under the temporary name,
// flushed, then renamed over `to`, whose name keeps the letter case it was
// found with. False with `why` set when it did not happen; `to` is then
// untouched and the temporary file gone.
bool safe_copy(const std::string& from, const std::string& to, std::string* why);
// The same with `bytes` for content.
bool safe_write(std::span<const uint8_t> bytes, const std::string& to, std::string* why);
