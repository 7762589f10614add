// SPDX-License-Identifier: GPL-2.0-or-later
#include "state/messages.h"

#include <gtest/gtest.h>

#include <cstring>

// Pins message texts as stored, spelling and blanks included, then the lookup by language, and the
// start values and names of the installer state. In a pair, index 0 is English and 1 is French.
// The state is global to the process, so the tests that read it reset it first.
TEST(Messages, StoredAsTheyStand) {
    EXPECT_STREQ("THE PATH ENTERED IS INCORRECT !", MSG_BAD_PATH.text[0]);
    EXPECT_STREQ("LE CHEMIN SPECIFIE EST INVALIDE!", MSG_BAD_PATH.text[1]);
    EXPECT_STREQ(" ORIGNIAL KESTRAVOL HAS", MSG_NOT_INSTALLED_1.text[0]);
    EXPECT_STREQ("CHECKING FOR ORIGNIAL", MSG_CHECKING_1.text[0]);
    EXPECT_STREQ("DO YOU WISH TO INSTALL AGAIN ", MSG_INSTALL_AGAIN.text[0]);
    EXPECT_STREQ("HARD DRIVE %c: IS PROTECTED !!", MSG_WRITE_PROTECTED.text[0]);
    EXPECT_STREQ("APPUYEZ SUR LA TOUCHE ESC POUR QUITTER", MSG_PRESS_ESC.text[1]);
    EXPECT_STREQ("SPECIFIEZ LE CHEMIN D'INSTALLATION", MSG_ENTER_PATH.text[1]);
    size_t longest = 0;
    // Measures both languages of each pair, so a text over 42 characters fails here even when no
    // line above names it.
    for (const MessagePair& pair : MESSAGE_TABLE)
        for (const char* text : pair.text) longest = std::max(longest, std::strlen(text));
    EXPECT_EQ(42u, longest);
}

TEST(Messages, LookupFollowsTheLanguageAndKeepsPointers) {
    reset_installer_state();
    // EXPECT_EQ on two char pointers compares addresses, so an equal text stored elsewhere would
    // fail.
    EXPECT_EQ(MSG_BAD_PATH.text[0], error_message);
    EXPECT_EQ(MSG_DISK_FULL.text[0], message_text(MSG_DISK_FULL));
    current_language = LANGUAGE_FRENCH;
    EXPECT_EQ(MSG_DISK_FULL.text[1], message_text(MSG_DISK_FULL));
    // Two pairs share an English text, but not its pointer identity rule.
    EXPECT_STREQ(MSG_CLICK_FLAG_1.text[0], MSG_CLICK_FLAG_2.text[0]);
    // Puts English back for whatever test runs next in this process.
    reset_installer_state();
}

TEST(InstallerState, StartValuesAndNames) {
    reset_installer_state();
    EXPECT_EQ(-1, last_backed_up_index);
    EXPECT_TRUE(backup_enabled);
    EXPECT_EQ(0, InstallState);
    EXPECT_STREQ("STATE_WAIT_RETRY", state_name(STATE_WAIT_RETRY));
    EXPECT_EQ(STATE_ASK_AGAIN, state_from_name("STATE_ASK_AGAIN"));
    EXPECT_EQ(0, state_from_name("STATE_NONE"));
    // The last state is 13, so 14 is the first number past the table.
    EXPECT_EQ(nullptr, state_name(14));
}
