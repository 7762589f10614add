// SPDX-License-Identifier: GPL-2.0-or-later
// Every test program, and every program a test starts, speaks English
// whatever the desktop's language: the tests compare its texts. A test of
// the French gives its programs a locale of their own.
#include <cstdlib>

namespace {

// NOLINTNEXTLINE(cert-err58-cpp): set before any test or child reads the environment
[[maybe_unused]] const bool english = [] {
    setenv("LC_ALL", "C.UTF-8", 1);
    unsetenv("LANGUAGE");
    return true;
}();

}  // namespace
