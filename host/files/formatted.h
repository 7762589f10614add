// SPDX-License-Identifier: GPL-2.0-or-later
// A printf format filled in as a string: a translated message keeps its
// words in one piece, with the values where the language puts them.
#pragma once
#include <string>

// NOLINTNEXTLINE(cert-dcl50-cpp): a printf format, which the compiler checks against its values
__attribute__((format(printf, 1, 2))) std::string formatted(const char* format, ...);
