// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/window/message_box.h"

#include <gtest/gtest.h>

#include <string>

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

}  // namespace
