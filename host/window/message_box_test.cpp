// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/window/message_box.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

TEST(MessageBoxText, LongLinesBreakAtABlankWithinTheColumns) {
    const std::string word9 = "abcdefgh ";  // nine columns a word
    std::string line;
    for (int i = 0; i < 10; ++i) line += word9;  // 90 columns
    std::string expected;
    for (int i = 0; i < 8; ++i) expected += word9;
    expected += "abcdefgh\nabcdefgh ";
    EXPECT_EQ(message_box_text(line.c_str()), expected);
    const struct {
        std::string text, shown;
    } cases[] = {
        {"short\n\nlines stay\n", "short\n\nlines stay\n"},
        {std::string(85, 'x') + " y", std::string(85, 'x') + "\ny"},  // no blank within: after the word
        {std::string(80, 'x'), std::string(80, 'x')},
    };
    for (const auto& c : cases) EXPECT_EQ(message_box_text(c.text.c_str()), c.shown);
}

// The seam answers each box with the button its line names, in turn, and
// with the last button (as a closed box) when no line names one; the log
// shows the text, the buttons and the one picked.
TEST(ChoiceBoxSeam, EachBoxTakesItsLineOfAnswers) {
    const std::string log =
        (std::filesystem::temp_directory_path() / ("kest_box_" + std::to_string(getpid()) + ".txt")).string();
    std::filesystem::remove(log);
    setenv("KEST_TEST_MESSAGE_BOX", log.c_str(), 1);
    setenv("KEST_TEST_MESSAGE_BOX_ANSWERS", "2. B\n\nnone of them\n1. A", 1);
    const std::string buttons[] = {"1. A", "2. B", "Cancel"};
    const int picked[] = {show_choice_box("first", buttons), show_choice_box("second", buttons),
                          show_choice_box("third", buttons), show_choice_box("fourth", buttons),
                          show_choice_box("past the answers", buttons)};
    EXPECT_EQ(picked[0], 1);
    EXPECT_EQ(picked[1], 2);
    EXPECT_EQ(picked[2], 2);
    EXPECT_EQ(picked[3], 0);
    EXPECT_EQ(picked[4], 2);
    EXPECT_EQ(show_choice_box("no buttons", {}), -1);
    std::stringstream shown;
    shown << std::ifstream(log).rdbuf();
    const std::string listed = "[1. A]\n[2. B]\n[Cancel]\n";
    EXPECT_EQ(shown.str(), "first\n" + listed + "> 2. B\n--\nsecond\n" + listed + "> Cancel\n--\nthird\n" +
                               listed + "> Cancel\n--\nfourth\n" + listed + "> 1. A\n--\npast the answers\n" +
                               listed + "> Cancel\n--\n");
    unsetenv("KEST_TEST_MESSAGE_BOX");
    unsetenv("KEST_TEST_MESSAGE_BOX_ANSWERS");
    std::filesystem::remove(log);
}

}  // namespace
