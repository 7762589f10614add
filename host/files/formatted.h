// SPDX-License-Identifier: GPL-2.0-or-later
// A printf format filled in as a string: a translated message keeps its
// words in one piece, with the values where the language puts them.
#pragma once
#include <string>

__attribute__((format(printf, 1, 2))) std::string formatted(const char* format, ...);
