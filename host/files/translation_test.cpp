// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include <string>

#include "host/files/formatted.h"
#include "host/files/translation_rule.h"

namespace {

struct LocaleCase {
    const char* messages_locale;
    const char* language;  // LANGUAGE, or null
    bool french;
};

// The cases were checked against glibc's own choice with kest-restore's
// French catalogue: the screens must speak what the messages speak.
TEST(TranslationRule, ScreensFollowTheLanguageGettextPicks) {
    const LocaleCase cases[] = {
        {"fr_FR.UTF-8", nullptr, true},
        {"fr_CA.UTF-8", "", true},
        {"fr", nullptr, true},
        {"fr_BE@euro", nullptr, true},
        {"C", nullptr, false},
        {"POSIX", "fr", false},  // the C locale translates nothing, LANGUAGE or not
        {"C", "fr", false},
        {"C.UTF-8", nullptr, false},
        {"C.UTF-8", "fr", true},  // glibc heeds LANGUAGE there
        {"en_US.UTF-8", nullptr, false},
        {"en_GB.UTF-8", "fr_FR:en", true},
        {"fr_FR.UTF-8", "en", false},
        {"de_DE.UTF-8", "de:fr", true},    // no German catalogue: the next one counts
        {"fr_FR.UTF-8", "en:fr", true},    // nor an English one
        {"fr_FR.UTF-8", "C:fr", false},    // C in the list stops the search
        {"frr_DE.UTF-8", nullptr, false},  // North Frisian
        {"fur_IT.UTF-8", "fro", false},
        {nullptr, nullptr, false},
    };
    for (const LocaleCase& c : cases)
        EXPECT_EQ(c.french, french_by_gettext_rule(c.messages_locale, c.language))
            << (c.messages_locale ? c.messages_locale : "(none)")
            << " LANGUAGE=" << (c.language ? c.language : "(unset)");
}

TEST(Formatted, FillsAFormatOfAnyLength) {
    EXPECT_EQ("3 of 69 in C:\\KEST", formatted("%u of %u in %s", 3u, 69u, "C:\\KEST"));
    EXPECT_EQ("", formatted("%s", ""));
    const std::string long_text(5000, 'x');
    EXPECT_EQ(long_text + "!", formatted("%s!", long_text.c_str()));
}

}  // namespace
