// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/window/settings.h"

#include <gtest/gtest.h>

namespace {

// Runs a table of texts for the three variables through parse_sdl_settings. Each row gives the
// three texts, the verdict and the settings to expect. An accepted row must fill in all three
// settings and leave the refusal empty; a refused one must give a one-line refusal and keep the
// caller's scale.
struct SettingsCase {
    const char* scale;
    const char* aspect;
    const char* fullscreen;
    bool accepted;
    SdlSettings expected;
};

TEST(SdlSettings, ValuesAreReadOrRefused) {
    const SettingsCase cases[] = {
        {nullptr, nullptr, nullptr, true, {0, true, false}},
        {"", "", "", true, {0, true, false}},
        {"3", nullptr, nullptr, true, {3, true, false}},
        {"64", "0", "1", true, {64, false, true}},
        {"1", "1", "0", true, {1, true, false}},
        {"0", nullptr, nullptr, false, {}},
        {"65", nullptr, nullptr, false, {}},
        {"-2", nullptr, nullptr, false, {}},
        {"2x", nullptr, nullptr, false, {}},
        {" 2", nullptr, nullptr, false, {}},
        {"99999999999", nullptr, nullptr, false, {}},
        {nullptr, "2", nullptr, false, {}},
        {nullptr, "00", nullptr, false, {}},
        {nullptr, "off", nullptr, false, {}},
        {nullptr, nullptr, "yes", false, {}},
        {nullptr, nullptr, "10", false, {}},
        // A line end in a value stays out of the one-line refusal.
        {"2\n", nullptr, nullptr, false, {}},
        {nullptr, "1\r\n", nullptr, false, {}},
    };
    for (const SettingsCase& c : cases) {
        // Differs from the defaults {0, true, false} in every field, so a row that expects the
        // defaults passes only if the parser wrote them.
        SdlSettings out{7, false, true};
        std::string refusal;
        const bool accepted = parse_sdl_settings(c.scale, c.aspect, c.fullscreen, &out, &refusal);
        // A null text shows as "-", since std::string cannot be built from nullptr: the third row
        // reads "3/-/-".
        const std::string which = std::string(c.scale ? c.scale : "-") + "/" + (c.aspect ? c.aspect : "-") + "/" +
                                  (c.fullscreen ? c.fullscreen : "-");
        // Ends the whole test at the first wrong verdict, as the checks below depend on it.
        ASSERT_EQ(accepted, c.accepted) << which;
        if (accepted) {
            EXPECT_EQ(out.scale, c.expected.scale) << which;
            EXPECT_EQ(out.aspect, c.expected.aspect) << which;
            EXPECT_EQ(out.fullscreen, c.expected.fullscreen) << which;
            EXPECT_TRUE(refusal.empty()) << which;
        } else {
            // One line naming the variable; the settings are left alone.
            EXPECT_EQ(refusal.rfind("kest-install: KEST_", 0), 0u) << refusal;
            EXPECT_EQ(refusal.find('\n'), std::string::npos) << refusal;
            EXPECT_EQ(out.scale, 7) << which;
        }
    }
}

}  // namespace
