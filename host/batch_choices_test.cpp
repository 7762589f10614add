// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/batch_choices.h"

#include <stdlib.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "state/path_field.h"

namespace {

// Sets KEST_LANGUAGE and KEST_PATH in the process environment and checks what read_batch_choices
// makes of them, or the line it refuses them with. The environment is shared by the tests of one
// process, so the fixture unsets both settings before and after each test. The last test calls
// untypable_reason directly, to check the limits of the path field without the environment.
class BatchSettingsTest : public testing::Test {
protected:
    void SetUp() override { clear(); }
    void TearDown() override { clear(); }
    static void clear() {
        unsetenv("KEST_LANGUAGE");
        unsetenv("KEST_PATH");
    }
};

TEST_F(BatchSettingsTest, DefaultsAreEnglishAndTheFieldsOwnPath) {
    BatchChoices choices;
    std::string refusal;
    ASSERT_TRUE(read_batch_choices(&choices, &refusal));
    // With KEST_LANGUAGE unset the language follows the messages, so this holds only where they
    // are not in French.
    EXPECT_EQ(choices.language, LANGUAGE_ENGLISH);
    EXPECT_EQ(choices.path, DEFAULT_INSTALL_DIR);
    EXPECT_EQ(refusal, "");
}

TEST_F(BatchSettingsTest, LanguagesAndPathsAsGiven) {
    struct Case {
        const char* language;
        Language want;
    };
    // Capitals are mixed in because the language codes are compared without regard to case.
    for (const Case& c : {Case{"en", LANGUAGE_ENGLISH}, Case{"fr", LANGUAGE_FRENCH}, Case{"EN", LANGUAGE_ENGLISH},
                          Case{"Fr", LANGUAGE_FRENCH}}) {
        setenv("KEST_LANGUAGE", c.language, 1);
        setenv("KEST_PATH", "/home/me/games/kest", 1);
        BatchChoices choices;
        std::string refusal;
        ASSERT_TRUE(read_batch_choices(&choices, &refusal)) << c.language;
        EXPECT_EQ(choices.language, c.want);
        EXPECT_EQ(choices.path, "/home/me/games/kest");  // the field makes the capitals itself
    }
}

TEST_F(BatchSettingsTest, RefusedValuesGiveOneLineNamingTheSetting) {
    struct Case {
        const char* name;
        std::string value;
        std::string line;
    };
    // One character over the limit. Every character in it is one the field takes, so only the
    // length can be the reason.
    const std::string longest(PATH_MAX_CHARS + 1, 'K');
    // Positions in the refusals count from 1: in C:\GAMES\{KEST} the brace is the tenth character.
    // An empty KEST_LANGUAGE is refused, whereas an unset one picks a default. Characters outside
    // the visible ASCII range are named by their hex value.
    const Case cases[] = {
        {"KEST_LANGUAGE", "de", "KEST_LANGUAGE=de: must be en (English) or fr (French)"},
        {"KEST_LANGUAGE", "eng", "KEST_LANGUAGE=eng: must be en (English) or fr (French)"},
        {"KEST_LANGUAGE", "", "KEST_LANGUAGE=: must be en (English) or fr (French)"},
        {"KEST_PATH", "C:\\GAMES\\{KEST}",
         "KEST_PATH=C:\\GAMES\\{KEST}: the path field does not take the character '{' (at 10)"},
        {"KEST_PATH", "C:\\~KEST", "KEST_PATH=C:\\~KEST: the path field does not take the character '~' (at 4)"},
        {"KEST_PATH", "C:\\K\nEST",
         "KEST_PATH=C:\\K\\x0AEST: the path field does not take the character 0x0A (at 5)"},
        {"KEST_PATH", "C:\\J\xC9U",
         "KEST_PATH=C:\\J\\xC9U: the path field does not take the character 0xC9 (at 5)"},
        {"KEST_PATH", longest, "KEST_PATH=" + longest + ": longer than the path field's 350 characters"},
    };
    for (const Case& c : cases) {
        // The language is read before the path, so a bad KEST_LANGUAGE left from an earlier case
        // would be refused first and hide the path's own refusal.
        clear();
        setenv(c.name, c.value.c_str(), 1);
        BatchChoices choices;
        std::string refusal;
        EXPECT_FALSE(read_batch_choices(&choices, &refusal)) << c.value;
        EXPECT_EQ(refusal, "kest-install: " + c.line);
        // The case with a line feed in its path matters here: the value is shown as \x0A, so the
        // refusal stays one line.
        EXPECT_EQ(refusal.find('\n'), std::string::npos);
    }
}

// A host path typed as in a shell: "~/" is the home; a "~" elsewhere, or
// without a home, is what the field cannot take.
TEST_F(BatchSettingsTest, ALeadingTildeInThePathIsTheHome) {
    const char* home = std::getenv("HOME");
    // Copied before HOME is changed, because setenv may invalidate the text that getenv pointed
    // to.
    const std::string saved = home != nullptr ? home : "";
    setenv("HOME", "/home/me", 1);
    setenv("KEST_PATH", "~/games/kest", 1);
    BatchChoices choices;
    std::string refusal;
    EXPECT_TRUE(read_batch_choices(&choices, &refusal)) << refusal;
    EXPECT_EQ(choices.path, "/home/me/games/kest");
    unsetenv("HOME");
    EXPECT_FALSE(read_batch_choices(&choices, &refusal));
    EXPECT_NE(refusal.find("'~' (at 1)"), std::string::npos) << refusal;
    // HOME is put back for the rest of the process; if it was unset at the start, it stays unset.
    if (home != nullptr) setenv("HOME", saved.c_str(), 1);
}

TEST_F(BatchSettingsTest, TheFieldTakesWhatItStores) {
    // Every character from the blank to 'z', up to the field's length; the
    // empty text too (the screen then says the path is wrong).
    std::string every;
    // These are 91 characters, well under the length limit, so only the character check is at
    // work.
    for (int c = 32; c <= 122; ++c) every += char(c);
    EXPECT_EQ(untypable_reason(every), "");
    // Exactly the limit is still accepted; the test above refuses one more.
    EXPECT_EQ(untypable_reason(std::string(PATH_MAX_CHARS, 'A')), "");
    EXPECT_EQ(untypable_reason(""), "");
    // 0x7B is the first character after 'z'. The others are control characters and bytes above
    // ASCII, which are negative where char is signed.
    for (int c : {0x7B, 0x7C, 0x7D, 0x7E, 0x7F, 0x09, 0x1B, 0x80, 0xFF})
        EXPECT_NE(untypable_reason(std::string("C:\\") + char(c)), "") << c;
}

}  // namespace
