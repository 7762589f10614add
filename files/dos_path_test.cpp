// SPDX-License-Identifier: GPL-2.0-or-later
#include "files/dos_path.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "files/drive_state.h"

namespace {

// Checks parse_dos_path against a table of paths and at the limit of FILE_PATH_SIZE. The parser
// reads the global drive directories, so the table test resets them and sets drive C's before each
// parse, and resets them once more after the last case to leave nothing behind for a later test.
struct ParseCase {
    const char* path;
    const char* c_directory;  // the current directory of drive C
    int8_t drive;
    bool absolute;
    const char* text;
};

// Drive cases expect `absolute` to be true even for "C:KEST", as the drive's directory is already
// joined into the text.
constexpr ParseCase PARSE_CASES[] = {
    {"C:\\KEST", "", 2, true, "KEST"},
    {"C:/KEST/DATA//MAIN.EXE", "", 2, true, "KEST/DATA/MAIN.EXE"},
    {"C:\\KEST\\DATA\\MAIN.EXE", "GAMES", 2, true, "KEST/DATA/MAIN.EXE"},
    {"c:\\kest\\", "", 2, true, "kest"},
    {"C:", "GAMES/KEST", 2, true, "GAMES/KEST"},
    {"C:KEST", "GAMES", 2, true, "GAMES/KEST"},
    {"C:KEST", "", 2, true, "KEST"},
    {"C:\\KEST", "GAMES", 2, true, "KEST"},
    {"C:\\A  \\B \\", "", 2, true, "A/B"},
    {"C:\\A\\..\\..\\B", "", 2, true, "B"},
    {"C:..\\X", "GAMES/KEST", 2, true, "GAMES/X"},
    {"C:.\\X\\.", "GAMES", 2, true, "GAMES/X"},
    {"a:\\", "", 0, true, ""},
    {"Z:DATA", "", 25, true, "DATA"},
    {"datadisk/MMULTI.DAT  ", "", NO_DRIVE, false, "datadisk/MMULTI.DAT"},
    {"datadisk\\\\MMULTI.DAT", "", NO_DRIVE, false, "datadisk/MMULTI.DAT"},
    {"/HOME/ME/GAMES/KEST", "", NO_DRIVE, true, "HOME/ME/GAMES/KEST"},
    {"\\\\KEST\\..\\X", "", NO_DRIVE, true, "KEST/../X"},
    {"1:\\KEST", "", NO_DRIVE, false, "1:/KEST"},
};

TEST(DosPath, SplitsDrivesSeparatorsAndBlanks) {
    for (const ParseCase& c : PARSE_CASES) {
        reset_drive_state(2);
        // Only C gets a directory, so "Z:DATA" starts from an empty one and gives "DATA".
        std::strcpy(drive_directory[2], c.c_directory);
        FilePath out;
        ASSERT_TRUE(parse_dos_path(c.path, &out)) << c.path;
        EXPECT_EQ(out.drive, c.drive) << c.path;
        EXPECT_EQ(out.absolute, c.absolute) << c.path;
        EXPECT_STREQ(out.text, c.text) << c.path;
    }
    reset_drive_state(NO_DRIVE);
}

TEST(DosPath, RefusesAPathThatDoesNotFit) {
    reset_drive_state(NO_DRIVE);
    // The "C:\" prefix takes no room in the text, so 1023 letters and the NUL fill it exactly.
    std::string fits = "C:\\" + std::string(FILE_PATH_SIZE - 1, 'A');
    std::string too_long = "C:\\" + std::string(FILE_PATH_SIZE, 'A');
    std::string parts_too_long;
    // 513 components of one byte need 512 separators and a NUL, 1026 bytes in all, so the joined
    // length is refused although each component is short.
    for (uint32_t i = 0; i <= FILE_PATH_SIZE / 2; ++i) parts_too_long += "\\B";
    FilePath out;
    EXPECT_TRUE(parse_dos_path(fits.c_str(), &out));
    EXPECT_FALSE(parse_dos_path(too_long.c_str(), &out));
    EXPECT_FALSE(parse_dos_path(parts_too_long.c_str(), &out));
}

}  // namespace
