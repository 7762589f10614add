// SPDX-License-Identifier: GPL-2.0-or-later
#include "tools/restore/script_reader.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using namespace std::string_literals;

// Checks the script reader and the wildcard match on literal text. The helper passes a string's
// bytes with their full length, so control characters and zero bytes reach read_restore_script,
// and the tests then look at the two lists it returns. Fixed scripts pin down the line numbers,
// paths and reasons; a run over random text checks only what must hold for whatever comes in. The
// tests share no state and can run in any order.
RestoreScript read(const std::string& text) {
    return read_restore_script(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

TEST(ScriptReader, ReadsTheInstallersScript) {
    const RestoreScript s = read(
        "COPY C:\\KEST\\BACK_KES\\*.DAT C:\\KEST\\DATA\r\n\r\n"
        "COPY C:\\KEST\\BACK_KES\\SOUND-D.TAB   C:\\KEST\\DATA\\SOUND-D.TAB \r\n"
        "COPY /home/me/KEST\\BACK_KES\\MAIN.EXE  /home/me/KEST\\MAIN.EXE\r\n");
    EXPECT_TRUE(s.skipped.empty());
    // Fatal where the others are not, because the lines below index into the list.
    ASSERT_EQ(3u, s.copies.size());
    EXPECT_EQ(1u, s.copies[0].line);
    EXPECT_EQ("C:\\KEST\\BACK_KES\\*.DAT", s.copies[0].source);
    EXPECT_EQ("C:\\KEST\\DATA", s.copies[0].target);
    EXPECT_EQ(3u, s.copies[1].line);
    // The script has a blank after this path, which must not end up in the target.
    EXPECT_EQ("C:\\KEST\\DATA\\SOUND-D.TAB", s.copies[1].target);
    EXPECT_EQ("/home/me/KEST\\BACK_KES\\MAIN.EXE", s.copies[2].source);
}

// Each line on its own: a copy (source, target) or the reason it is skipped;
// "" for both is a line that passes silently.
TEST(ScriptReader, EveryOtherLineIsSkippedWithItsReason) {
    // `why` is looked at first, then `source`, so a case with a reason leaves both paths empty.
    struct Case {
        const char* line;
        const char* source;
        const char* target;
        const char* why;
    } cases[] = {
        {"copy a b", "a", "b", ""},
        {"  @CoPy\ta\t b  /Y", "a", "b", ""},
        {"COPY /B a b /V /-Y", "a", "b", ""},
        {"", "", "", ""},
        {"   \t ", "", "", ""},
        {"REM anything at all", "", "", ""},
        {":: a comment", "", "", ""},
        {"ECHO hello", "", "", "not a COPY line"},
        {"COPYa b", "", "", "not a COPY line"},
        {"DEL C:\\KEST\\MAIN.EXE", "", "", "not a COPY line"},
        {"COPY a", "", "", "names no target"},
        {"COPY", "", "", "names no target"},
        {"COPY a b c", "", "", "names more than two paths"},
        {"COPY /A a b", "", "", "the switch /A is not supported"},
        {"COPY a+b c", "", "", "joins or quotes files, which is not supported"},
        {"COPY \"C:\\MY GAMES\\K\\BACK_KES\\A.EXE\"  \"C:\\MY GAMES\\K\\A.EXE\"",
         "C:\\MY GAMES\\K\\BACK_KES\\A.EXE", "C:\\MY GAMES\\K\\A.EXE", ""},
        {"COPY \"a b\"c d", "", "", "names more than two paths"},
        {"COPY \"a b c", "", "", "leaves a quote open"},
        {"COPY C:\\KEST\\DATA \"\"", "", "", "names an empty path"},
        {"COPY \"\" C:\\KEST", "", "", "names an empty path"},
        {"COPY a\"b c", "", "", "joins or quotes files, which is not supported"},
        {"COPY a *.DAT", "", "", "has a wildcard in its target"},
        {"COPY C:\\K*\\A.DAT b", "", "", "has a wildcard in a directory name"},
        {"COPY a\x01 b", "", "", "not text"},
        {"COPY a\rb c", "", "", "not text"},
    };
    for (const Case& c : cases) {
        // Names the input in a failure message, as the checks below are the same lines for the
        // whole table.
        SCOPED_TRACE(c.line);
        const RestoreScript s = read(std::string(c.line) + "\r\n");
        if (*c.why != '\0') {
            ASSERT_EQ(1u, s.skipped.size());
            // The case's text is the first line of its script, hence 1 throughout.
            EXPECT_EQ(1u, s.skipped[0].line);
            EXPECT_EQ(c.why, s.skipped[0].why);
            EXPECT_TRUE(s.copies.empty());
        } else if (*c.source != '\0') {
            EXPECT_TRUE(s.skipped.empty());
            ASSERT_EQ(1u, s.copies.size());
            EXPECT_EQ(c.source, s.copies[0].source);
            EXPECT_EQ(c.target, s.copies[0].target);
        } else {
            EXPECT_TRUE(s.skipped.empty());
            EXPECT_TRUE(s.copies.empty());
        }
    }
}

TEST(ScriptReader, LimitsOfTheFile) {
    // Ctrl-Z ends a batch file; LF alone ends a line too; the last line needs no end.
    RestoreScript s = read(
        "COPY a b\nCOPY c d\x1A"
        "COPY e f\r\n");
    // The third COPY lies behind the Ctrl-Z and must not show up. The literal is in two pieces
    // because a C right after \x1A would be read as a further hex digit.
    ASSERT_EQ(2u, s.copies.size());
    EXPECT_EQ("d", s.copies[1].target);
    s = read("COPY a b");
    EXPECT_EQ(1u, s.copies.size());

    // With "COPY " and " b" around the 1024 letters the line has 1031 characters. The short line
    // after it shows that reading goes on and that the refused line was counted.
    s = read("COPY " + std::string(SCRIPT_MAX_LINE, 'x') + " b\r\nCOPY a b\r\n");
    ASSERT_EQ(1u, s.skipped.size());
    EXPECT_EQ("longer than 1024 characters", s.skipped[0].why);
    ASSERT_EQ(1u, s.copies.size());
    EXPECT_EQ(2u, s.copies[0].line);

    // Past the limit nothing is read, and the script says so.
    std::string huge = "COPY a b\r\n";
    // The first line takes 10 bytes, so the cut at 1048576 falls among the line ends and the
    // second COPY is beyond it. Blank lines pass silently, which leaves the note about the size as
    // the one skipped entry.
    huge += std::string(SCRIPT_MAX_BYTES, '\n');
    huge += "COPY c d\r\n";
    s = read(huge);
    ASSERT_EQ(1u, s.copies.size());
    ASSERT_EQ(1u, s.skipped.size());
    EXPECT_EQ(0u, s.skipped[0].line);
    EXPECT_EQ("it is larger than 1 MiB; only its start is read", s.skipped[0].why);
}

// Any bytes at all: every line is either a copy or skipped, and a copy's
// paths come from the text.
TEST(ScriptReader, AnyBytesGiveCopiesOrSkippedLines) {
    // A fixed seed gives the same texts on each run, so a failure can be repeated.
    std::mt19937 random(12);
    // The s suffix keeps the length of the literal; built from a plain char pointer, the string
    // would stop at \x00 and lose the two bytes after it.
    const std::string alphabet = "COPYcopy \t\r\n\\/:*?.+\"@AB\x1A\x00\x7F\xFF"s;
    for (int round = 0; round < 2000; ++round) {
        std::string text(random() % 300, ' ');
        for (char& c : text) c = alphabet[random() % alphabet.size()];
        // Half of the texts start as a COPY line; random letters alone would seldom get past the
        // check of the first word.
        if (round % 2 == 0) text = "COPY " + text;
        const RestoreScript s = read(text);
        for (const CopyLine& copy : s.copies) {
            // Holds because words are cut out of the line as unbroken pieces, with quotes dropped
            // only at their ends.
            EXPECT_NE(std::string::npos, text.find(copy.source));
            EXPECT_NE(std::string::npos, text.find(copy.target));
            EXPECT_FALSE(has_wildcard(copy.target));
        }
        EXPECT_LE(s.copies.size() + s.skipped.size(), size_t(std::count(text.begin(), text.end(), '\n') + 1));
    }
}

TEST(ScriptReader, WildcardsMatchAsDosDoes) {
    struct Case {
        const char* pattern;
        const char* name;
        bool matches;
    } cases[] = {
        {"*.DAT", "MAP01.DAT", true},      {"*.DAT", "map01.dat", true},
        {"*.DAT", "HSPR-0-D.TAB", false},  {"*.DAT", "MAP01", false},
        {"*.DAT", "MAP01.DATA", false},    {"*.DAT", "A.B.DAT", true},
        {"*.*", "README", true},           {"*", "MAIN.EXE", true},
        {"MAP??.DAT", "MAP1.DAT", true},   {"MAP??.DAT", "MAP123.DAT", false},
        {"M*.DAT", "MAIN.DAT", true},      {"M*.DAT", "GAME.DAT", false},
        {"GAME0?.D*", "GAME08.DAT", true},
    };
    // A.B.DAT matches *.DAT because the name is split at its last dot, into A.B and DAT. README
    // matches *.* because a star also accepts an empty extension, while MAP01 fails *.DAT, whose D
    // finds no character to meet.
    for (const Case& c : cases)
        EXPECT_EQ(c.matches, dos_wildcard_match(c.pattern, c.name)) << c.pattern << " " << c.name;
}

}  // namespace
