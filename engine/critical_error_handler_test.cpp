// SPDX-License-Identifier: GPL-2.0-or-later
#include "engine/critical_error_handler.h"

#include <gtest/gtest.h>

#include <string>

#include "state/installer_state.h"
#include "state/messages.h"
#include "host/screen_surface.h"

namespace {

// Runs critical_error_handler directly over tables of device words, error codes and languages,
// with no file operation behind it. The tests look at what the handler leaves in the shared state:
// InstallState, error_message and the chosen language. Codes 0, 2, 6 and 12 must ask for a disk;
// the other codes tried must end as file errors. The fixture resets the state around each test,
// and the loops set InstallState again before each call so that no row can pass on the result of
// the one before.
struct HandlerCase {
    uint16_t device_word;
    uint16_t code;
    Language language;
    uint8_t state;
    const char* text;
};

// Rows with a drive letter come out of the handler's own buffer; the others
// are the catalogue's pointers, which the screens compare.
const HandlerCase HANDLER_CASES[] = {
    {1, 0, LANGUAGE_ENGLISH, STATE_INSERT_DISK, "HARD DRIVE B: IS PROTECTED !!"},
    {1, 0, LANGUAGE_FRENCH, STATE_INSERT_DISK, "LE DISQUE B: EST PROTEGE !!"},
    {0, 2, LANGUAGE_ENGLISH, STATE_INSERT_DISK, "DISK HAS BEEN REMOVED"},
    {0, 2, LANGUAGE_FRENCH, STATE_INSERT_DISK, "DISQUETTE RETIREE"},
    {0, 6, LANGUAGE_ENGLISH, STATE_INSERT_DISK, "SEEK ERROR OCCURRED ON DRIVE A:"},
    {0x0203, 6, LANGUAGE_FRENCH, STATE_INSERT_DISK, "ERREUR DE RECHERCHE SUR LE LECTEUR D:"},
    {2, 12, LANGUAGE_ENGLISH, STATE_INSERT_DISK, "GENERAL FAILURE OCCURRED ON DRIVE C:"},
    {25, 12, LANGUAGE_FRENCH, STATE_INSERT_DISK, "ERREUR GENERALE SUR LE LECTEUR Z:"},
};

struct CatalogueCase {
    uint16_t code;
    const MessagePair* message;
};

// Code 0xFFFF stands for the far end of the range: a code without a text of its own must still get
// the general drive fault.
const CatalogueCase CATALOGUE_CASES[] = {
    {1, &MSG_DRIVE_FAULT}, {3, &MSG_DRIVE_FAULT},  {4, &MSG_DRIVE_FAULT},  {5, &MSG_DRIVE_FAULT},
    {7, &MSG_DRIVE_FAULT}, {8, &MSG_DRIVE_FAULT},  {9, &MSG_DRIVE_FAULT},  {10, &MSG_WRITE_ERROR},
    {11, &MSG_READ_ERROR}, {13, &MSG_DRIVE_FAULT}, {15, &MSG_DRIVE_FAULT}, {0xFFFF, &MSG_DRIVE_FAULT},
};

class CriticalErrorHandlerTest : public testing::Test {
protected:
    void SetUp() override {
        reset_installer_state();
        host_display_reset();
        InstallState = STATE_INSTALLING;
    }
    void TearDown() override { reset_installer_state(); }
};

TEST_F(CriticalErrorHandlerTest, DiskPromptsNameTheDriveInTheChosenLanguage) {
    for (const HandlerCase& c : HANDLER_CASES) {
        SCOPED_TRACE(std::to_string(c.code) + " " + c.text);
        current_language = c.language;
        InstallState = STATE_INSTALLING;
        EXPECT_EQ(critical_error_handler(c.device_word, c.code, nullptr), CRITICAL_IGNORE);
        EXPECT_EQ(InstallState, c.state);
        // Compared as text, because a message with a drive letter has no catalogue pointer to
        // match. Only the low byte picks the letter: 0x0203 gives 3, hence D.
        EXPECT_STREQ(error_message, c.text);
    }
}

TEST_F(CriticalErrorHandlerTest, OtherCodesAreFileErrorsWithTheCatalogueText) {
    for (Language language : {LANGUAGE_ENGLISH, LANGUAGE_FRENCH}) {
        current_language = language;
        for (const CatalogueCase& c : CATALOGUE_CASES) {
            SCOPED_TRACE(std::to_string(c.code) + " language " + std::to_string(language));
            InstallState = STATE_INSTALLING;
            EXPECT_EQ(critical_error_handler(3, c.code, nullptr), CRITICAL_IGNORE);
            EXPECT_EQ(InstallState, STATE_FILE_ERROR);
            // Compares pointers, not characters, so a copy of the right text would fail here.
            EXPECT_EQ(error_message, c.message->text[language]);
        }
    }
}

// Calls follow one another without a reset in between: a file error must replace a disk prompt,
// and a later prompt must replace the file error's text.
TEST_F(CriticalErrorHandlerTest, TheLastErrorDecidesAndNothingIsDrawn) {
    critical_error_handler(1, 0, nullptr);
    EXPECT_EQ(InstallState, STATE_INSERT_DISK);
    critical_error_handler(1, 11, nullptr);
    EXPECT_EQ(InstallState, STATE_FILE_ERROR);
    EXPECT_EQ(error_message, MSG_READ_ERROR.text[LANGUAGE_ENGLISH]);
    critical_error_handler(0, 6, nullptr);
    EXPECT_STREQ(error_message, "SEEK ERROR OCCURRED ON DRIVE A:");
    EXPECT_EQ(host_frames_presented(), 0u);
}

}  // namespace
