// SPDX-License-Identifier: GPL-2.0-or-later
#include "engine/original_check.h"

#include <cstdio>

#include "testing/engine_fixture.h"

namespace {

// Runs check_original_install on a directory tree below root in which c/KEST stands for C:\KEST.
// put_maps lays out the map files and check runs the count from a known state; the tests then look
// at InstallState, the frames presented and the restore script. The first tests cover how many
// files are looked at and what counts as present, the later ones when the script is written and
// what its failures do to the state.
class OriginalCheckTest : public EngineTest {
protected:
    // Map files first..last in C:\KEST\DATA, named as the game names them.
    void put_maps(int first, int last) {
        // An empty range such as 0 to -1 creates nothing, which the "no maps" case uses.
        for (int n = first; n <= last; ++n) {
            char name[32];
            // The names are upper case while the check asks for "data/map01.dat", so these tests
            // also need a lookup that ignores case.
            std::snprintf(name, sizeof name, "c/KEST/DATA/MAP%02d.DAT", n);
            put(name, "map");
        }
    }
    void check() {
        // Set anew each time, so that a result left by an earlier check cannot pass for this
        // one's.
        InstallState = STATE_CHECK_ORIGINAL;
        check_original_install();
    }
};

// One frame is presented per file, so tested is also the number of frames. The count stops at 59
// hits or 59 misses; with maps 1 to 50 neither is reached and all 100 numbers are tried. Without
// map 1 it takes 60 files. A full bar is 2 * 171 = 342 wide.
TEST_F(OriginalCheckTest, CountsMapFilesUpToTheDecidingOne) {
    struct Case {
        const char* name;
        int first, last;
        uint8_t state;
        uint32_t tested;
        uint16_t bar;
    } cases[] = {
        {"maps 1 to 59", 1, 59, STATE_INSTALLING, 59, 342},
        {"no maps", 0, -1, STATE_ORIGINAL_MISSING, 59, 0},
        {"maps 1 to 50", 1, 50, STATE_ORIGINAL_INCOMPLETE, 100, 2 * (50 * 171 / 59)},
        {"maps 2 to 60", 2, 60, STATE_INSTALLING, 60, 342},
    };
    backup_enabled = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(root + "/c/KEST/DATA");
        std::filesystem::create_directories(root + "/c/KEST/DATA");
        put_maps(c.first, c.last);
        // Wipes the bar of the previous case; "no maps" expects a width of 0 right after a case
        // that drew 342.
        std::fill(back.begin(), back.end(), 0);
        // The frame counter runs on through the cases, so only the difference belongs to this one.
        const uint32_t frames = host_frames_presented();
        check();
        EXPECT_EQ(InstallState, c.state);
        EXPECT_EQ(host_frames_presented() - frames, c.tested);
        EXPECT_EQ(bar_width_at(back.data(), 214, 19), c.bar);
    }
}

TEST_F(OriginalCheckTest, ADirectoryCountsAndAFinalBackslashIsHarmless) {
    backup_enabled = false;
    put_maps(1, 59);
    std::filesystem::remove(root + "/c/KEST/DATA/MAP07.DAT");
    std::filesystem::create_directory(root + "/c/KEST/DATA/map07.dat");
    // The paths tested now read "C:\KEST\/data/map07.dat", and all 59 must still be found.
    std::strcpy(install_dir, "C:\\KEST\\");
    check();
    EXPECT_EQ(InstallState, STATE_INSTALLING);
    EXPECT_EQ(host_frames_presented(), 59u);
}

TEST_F(OriginalCheckTest, TheRestoreScriptHeaderIsWrittenByteForByte) {
    std::filesystem::create_directories(root + "/d/GAMES/KEST/DATA");
    ASSERT_EQ(start_files("", "d"), 0);
    for (int n = 1; n <= 59; ++n) {
        char name[40];
        std::snprintf(name, sizeof name, "d/GAMES/KEST/DATA/MAP%02d.DAT", n);
        put(name, "map");
    }
    std::strcpy(install_dir, "D:\\GAMES\\KEST");
    // A value other than -1, so that the check below shows it was reset.
    last_backed_up_index = 7;
    check();
    EXPECT_EQ(InstallState, STATE_INSTALLING);
    EXPECT_EQ(last_backed_up_index, -1);
    const std::string header = "COPY D:\\GAMES\\KEST\\BACK_KES\\*.DAT D:\\GAMES\\KEST\\DATA\r\n\r\n";
    EXPECT_EQ(content_of("d/GAMES/KEST/restkes.bat"), header);

    // A second run writes it again; what is no COPY line of a saved file goes.
    put("d/GAMES/KEST/restkes.bat",
        "stale\r\nCOPY D:\\GAMES\\KEST\\BACK_KES\\GONE.EXE  D:\\GAMES\\KEST\\GONE.EXE\r\n");
    check();
    EXPECT_EQ(content_of("d/GAMES/KEST/restkes.bat"), header);
}

TEST_F(OriginalCheckTest, WithoutBackupsNoScriptIsTouched) {
    put_maps(1, 59);
    put("c/KEST/restkes.bat", "earlier");
    backup_enabled = false;
    check();
    EXPECT_EQ(InstallState, STATE_INSTALLING);
    EXPECT_EQ(content_of("c/KEST/restkes.bat"), "earlier");
}

TEST_F(OriginalCheckTest, AScriptThatCannotBeCreatedDoesNotStopTheRun) {
    put_maps(1, 59);
    ASSERT_EQ(start_files("create:*restkes.bat:EACCES"), 0);
    check();
    EXPECT_EQ(InstallState, STATE_INSTALLING);
    EXPECT_FALSE(exists("c/KEST/restkes.bat"));
}

TEST_F(OriginalCheckTest, AScriptHeaderThatCannotBeFlushedIsAWriteError) {
    put_maps(1, 59);
    // Unlike a script that cannot be created, a failed flush replaces STATE_INSTALLING with an
    // error.
    ASSERT_EQ(start_files("flush:*restkes.bat:EACCES"), 0);
    check();
    EXPECT_EQ(InstallState, STATE_FILE_ERROR);
    EXPECT_EQ(error_message, MSG_WRITE_ERROR.text[LANGUAGE_ENGLISH]);
}

}  // namespace
