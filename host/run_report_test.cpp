// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/run_report.h"

#include <gtest/gtest.h>

#include <string>

#include "state/installer_state.h"
#include "state/messages.h"

namespace {

// Language, entry and message are globals that report_text reads, so they are reset on both sides
// of each test: none inherits them and none leaves them behind.
class BatchReportTest : public testing::Test {
protected:
    void SetUp() override { reset_installer_state(); }
    void TearDown() override { reset_installer_state(); }
};

// The expected strings pin the message table letter by letter, its spellings included. The
// two-part texts also show that the halves meet with exactly one blank, in both languages.
TEST_F(BatchReportTest, ReportScreensSayTheirTextsOnOneLineInTheChosenLanguage) {
    current_language = LANGUAGE_ENGLISH;
    EXPECT_EQ(report_text(STATE_DISK_FULL), "YOU HAVE DONT HAVE ENOUGH DISK SPACE");
    EXPECT_EQ(report_text(STATE_ORIGINAL_MISSING), "ORIGINAL KESTRAVOL NEEDS TO BE INSTALLED");
    EXPECT_EQ(report_text(STATE_ORIGINAL_INCOMPLETE), "ORIGNIAL KESTRAVOL HAS NOT BEEN INSTALLED PROPERLY");
    current_language = LANGUAGE_FRENCH;
    EXPECT_EQ(report_text(STATE_DISK_FULL), "PAS ASSEZ D'ESPACE DISQUE DISPONIBLE");
    EXPECT_EQ(report_text(STATE_ORIGINAL_MISSING), "LA VERSION ORIGINALE DE KESTRAVOL DOIT ETRE INSTALLEE");
    EXPECT_EQ(report_text(STATE_ORIGINAL_INCOMPLETE), "KESTRAVOL N'A PAS ETE CORRECTEMENT INSTALLE");
}

// entry_index stays at 14 throughout, so whether a name appears is decided by the message alone.
TEST_F(BatchReportTest, FileErrorNamesTheFileOnlyWhereTheScreenDoes) {
    current_language = LANGUAGE_FRENCH;
    entry_index = 14;  // datadisk/GAME39.DAT with its stored blank
    error_message = message_text(MSG_CANT_FIND_FILE);
    EXPECT_EQ(report_text(STATE_FILE_ERROR), "FICHIER NON TROUVE: datadisk\\GAME39.DAT");
    error_message = message_text(MSG_WRITE_ERROR);
    // This message ends without a colon; the blank before the name comes from the join, not from
    // the text.
    EXPECT_EQ(report_text(STATE_FILE_ERROR), "ERREUR D'ECRITURE FICHIER datadisk\\GAME39.DAT");
    error_message = message_text(MSG_CANNOT_CREATE_DIR);
    // The failure concerns a directory, not the current entry, so no name follows although one
    // could be had.
    EXPECT_EQ(report_text(STATE_FILE_ERROR), "CREATION REPERTOIRE IMPOSSIBLE");
    // The English text of a pair is not the French screen's: no name, as on screen.
    error_message = MSG_CANT_FIND_FILE.text[LANGUAGE_ENGLISH];
    EXPECT_EQ(report_text(STATE_FILE_ERROR), "CANT FIND FILE:");
    // For the disk request any text in error_message passes through as it is, without a lookup in
    // the language chosen.
    error_message = "DISK HAS BEEN REMOVED";
    EXPECT_EQ(report_text(STATE_INSERT_DISK), "DISK HAS BEEN REMOVED");
}

// The 0 and 200 have no case of their own and check that an unexpected value gives empty text. The
// state is printed through int, since a uint8_t would come out as a character.
TEST_F(BatchReportTest, StatesWithoutAReportSayNothing) {
    // clang-format off
    const uint8_t silent[] = {STATE_PATH_ENTRY, STATE_CHECK_ORIGINAL, STATE_INSTALLING, STATE_COMPLETE,
                              STATE_CHOOSE_LANGUAGE, STATE_ASK_AGAIN, STATE_WAIT_RETRY, STATE_FINISHED,
                              0, 200};
    // clang-format on
    for (uint8_t state : silent) EXPECT_EQ(report_text(state), "") << int(state);
}

// The initialisers follow the field order of RunSummary: complete, check_passed, installed, total,
// the two paths, backups_on, saved, kept, script present. restore_settings stays empty in each
// run, so nothing stands before kest-restore here.
TEST_F(BatchReportTest, SummaryTellsWhatWasInstalledSavedAndHowToUndoIt) {
    RunSummary run = {true, true, 69, 69, "C:\\KEST", "/home/me/dos/KEST", true, 23, 0, true};
    EXPECT_EQ(summary_lines(run),
              (std::vector<std::string>{
                  "installation complete: 69 of 69 entries installed in C:\\KEST (/home/me/dos/KEST)",
                  "23 originals saved in C:\\KEST\\BACK_KES",
                  "restore script C:\\KEST\\restkes.bat; to put the originals back: kest-restore 'C:\\KEST'",
                  "to remove the data disk: kest-restore --remove-added 'C:\\KEST'"}));

    // Without a drive letter the host path is shown, with its own capitals and a forward slash.
    // One saved original takes the singular, the five kept get their own clause, and the quote in
    // the name is escaped only in the command.
    run = {false, true, 3, 69, "/GAMES/IT'S KEST", "/games/It's kest", true, 1, 5, false};
    EXPECT_EQ(summary_lines(run),
              (std::vector<std::string>{
                  "installation not completed: 3 of 69 entries installed in /games/It's kest",
                  "1 original saved in /games/It's kest/BACK_KES, 5 kept there from an earlier run",
                  "no restore script could be written in /games/It's kest",
                  "to remove the data disk: kest-restore --remove-added '/games/It'\\''s kest'"}));

    // A drive's root: one backslash before each name, as DOS takes no doubled one.
    run = {true, true, 69, 69, "C:\\", "/home/me/KEST", true, 8, 0, true};
    // The quoted 'C:\' is complete as it stands: in single quotes the last backslash doesn't
    // escape the closing quote.
    EXPECT_EQ(summary_lines(run),
              (std::vector<std::string>{
                  "installation complete: 69 of 69 entries installed in C:\\ (/home/me/KEST)",
                  "8 originals saved in C:\\BACK_KES",
                  "restore script C:\\restkes.bat; to put the originals back: kest-restore 'C:\\'",
                  "to remove the data disk: kest-restore --remove-added 'C:\\'"}));

    // Equal paths are shown once, without brackets. The script is absent here too, but the line
    // about backups being off replaces the one about a script that couldn't be written.
    run = {true, true, 69, 69, "/G/KEST", "/G/KEST", false, 0, 0, false};
    EXPECT_EQ(summary_lines(run),
              (std::vector<std::string>{"installation complete: 69 of 69 entries installed in /G/KEST",
                                        "backups off (the N switch): no originals saved, no restore script",
                                        "to remove the data disk: kest-restore --remove-added '/G/KEST'"}));

    // A path the screen refused, or no game there: nothing began.
    run = {false, false, 0, 69, "C:\\NOWHERE", "", true, 0, 0, false};
    // Backups are on in this run, yet no line speaks of them: the failed check ends the summary
    // first.
    EXPECT_EQ(summary_lines(run), std::vector<std::string>{"installation not completed: nothing installed"});
}

// Backslashes pass unchanged, a quote inside is closed, escaped and reopened, and empty text gives
// a pair of quotes, so that the argument doesn't vanish from the command.
TEST_F(BatchReportTest, ShellQuotingKeepsEveryCharacter) {
    EXPECT_EQ(shell_quoted("C:\\KEST"), "'C:\\KEST'");
    EXPECT_EQ(shell_quoted("/GAMES/IT'S KEST"), "'/GAMES/IT'\\''S KEST'");
    EXPECT_EQ(shell_quoted(""), "''");
}

}  // namespace
