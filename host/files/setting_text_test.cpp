// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/files/setting_text.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// What a person reads: a path in the home with "~" for it, which
// home_expanded takes back; a path that only begins with the home's name, or
// no home at all, stays as it is.
TEST(HomeShortened, APathInTheHomeGetsATildeAndComesBack) {
    const struct {
        const char* home;  // nullptr: unset
        std::string path, shown;
    } cases[] = {
        {"/home/me", "/home/me/dosgames", "~/dosgames"},
        {"/home/me/", "/home/me/dosgames", "~/dosgames"},
        {"/home/me", "/home/me", "~"},
        {"/home/me", "/home/meg/dosgames", "/home/meg/dosgames"},
        {"/home/me", "/media/me/KEST", "/media/me/KEST"},
        {"/", "/media/me/KEST", "/media/me/KEST"},
        {"", "/home/me/x", "/home/me/x"},
        {nullptr, "/home/me/x", "/home/me/x"},
    };
    const char* saved = std::getenv("HOME");
    const std::string before = saved != nullptr ? saved : "";
    for (const auto& c : cases) {
        if (c.home != nullptr) setenv("HOME", c.home, 1);
        else unsetenv("HOME");
        const std::string shown = home_shortened(c.path);
        EXPECT_EQ(shown, c.shown) << (c.home != nullptr ? c.home : "(unset)") << " " << c.path;
        if (shown != c.path) {
            EXPECT_EQ(home_expanded(shown), c.path) << c.path;
        }
    }
    if (saved != nullptr) setenv("HOME", before.c_str(), 1);
    else unsetenv("HOME");
}

}  // namespace
