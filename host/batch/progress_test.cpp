// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/batch/progress.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Checks the text of plain lines and bars directly through entry_line and entry_bar, then captures
// stderr to check what the progress calls write in sequence. The capture test starts each run with
// progress_start, because mode, width and the open bar line are state that outlives a call.
TEST(BatchProgress, PlainLineNamesTheCountTheEntryAndWhatWasDone) {
    EXPECT_EQ(entry_line({12, 69, "DATA\\MMULTI.DAT", "unpacked"}),
              "kest-install: [12/69] DATA\\MMULTI.DAT unpacked\n");
    EXPECT_EQ(entry_line({1, 69, "SAVE2", "created"}), "kest-install: [1/69] SAVE2 created\n");
}

TEST(BatchProgress, BarFillsWithTheCountAndRedrawsItsLine) {
    struct Case {
        uint16_t done, total;
        const char* bar;
    };
    // Cells are done * 24 / total, rounded down: 1 of 69 gives 24 / 69, no cell yet, and 35 of 70
    // gives 840 / 70, exactly 12.
    const Case cases[] = {
        {1, 69, "[------------------------]"},
        {3, 69, "[#-----------------------]"},
        {35, 70, "[############------------]"},
        {69, 69, "[########################]"},
    };
    for (const Case& c : cases) {
        // 200 columns are wider than any of these bars, so nothing is cut here.
        const std::string line = entry_bar({c.done, c.total, "MAIN.EXE", "unpacked"}, 200);
        EXPECT_EQ(line, "\rkest-install: " + std::string(c.bar) + " " + std::to_string(c.done) + "/" +
                            std::to_string(c.total) + " MAIN.EXE unpacked\x1b[K");
    }
}

TEST(BatchProgress, BarNeverReachesTheLastColumn) {
    // The terminal would wrap a full line, and the carriage return would then
    // redraw only its second half.
    const std::string line = entry_bar({12, 69, "DATA\\MMULTI.DAT", "unpacked"}, 54);
    ASSERT_TRUE(line.starts_with("\r"));
    ASSERT_TRUE(line.ends_with("\x1b[K"));
    // The carriage return is one byte and the clearing sequence three; neither takes a column,
    // which leaves 53 of the 54.
    EXPECT_EQ(line.size() - 1 - 3, 53u);
    EXPECT_EQ(line.substr(1, 53), "kest-install: [####--------------------] 12/69 DATA\\M");
    // One column leaves no room for text, yet both control sequences are still written.
    EXPECT_EQ(entry_bar({1, 69, "SAVE2", "created"}, 1), "\r\x1b[K");
}

TEST(BatchProgress, WritesLinesOrOneBarThatOtherLinesEnd) {
    testing::internal::CaptureStderr();
    progress_start(false, 80);
    progress_entry({1, 2, "SAVE2", "created"});
    // No bar was drawn in plain mode, so neither this call nor the finish adds a line feed of its
    // own.
    progress_text_line("YOU HAVE DONT HAVE ENOUGH DISK SPACE");
    progress_finish();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "kest-install: [1/2] SAVE2 created\nkest-install: YOU HAVE DONT HAVE ENOUGH DISK SPACE\n");

    testing::internal::CaptureStderr();
    progress_start(true, 80);
    progress_entry({1, 2, "SAVE2", "created"});
    progress_entry({2, 2, "MAIN.EXE", "unpacked"});
    progress_text_line("summary");
    progress_finish();  // the line is already ended
    // Nothing separates the two bars, since the second overwrites the first; the single line feed
    // comes from the text line.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), entry_bar({1, 2, "SAVE2", "created"}, 80) +
                                                          entry_bar({2, 2, "MAIN.EXE", "unpacked"}, 80) +
                                                          "\nkest-install: summary\n");

    // Here no text line follows the bar, so progress_finish has to end it.
    testing::internal::CaptureStderr();
    progress_start(true, 80);
    progress_entry({1, 2, "SAVE2", "created"});
    progress_finish();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), entry_bar({1, 2, "SAVE2", "created"}, 80) + "\n");
}

}  // namespace
