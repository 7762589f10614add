// SPDX-License-Identifier: GPL-2.0-or-later
#include "engine/disk_space.h"

#include "engine/directory_entry.h"
#include "testing/engine_fixture.h"

namespace {

using DiskSpaceTest = EngineTest;

// The last row guards the unsigned comparison: read as signed, 0xFFFFFFFF would be -1 and would
// seem to fit. The state must stay as it was, since a plain "does not fit" is turned into
// STATE_DISK_FULL by room_for, not by has_disk_space.
TEST_F(DiskSpaceTest, FreeSpaceMustExceedWhatIsNeeded) {
    ASSERT_EQ(start_files("space:*/c/*:1000000"), 0);
    struct Case {
        uint32_t needed;
        bool fits;
    } cases[] = {{1000000, false}, {999999, true}, {0, true}, {0xFFFFFFFFu, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.needed);
        EXPECT_EQ(has_disk_space(c.needed), c.fits);
        EXPECT_EQ(InstallState, STATE_INSTALLING);
    }
}

// With EACCES the check has to make its own report. With EIO and ENOMEDIUM a disk prompt is
// already standing when the query returns, and the drive fault must not overwrite it.
TEST_F(DiskSpaceTest, AFailedQueryIsADriveFaultUnlessTheDiskIsGone) {
    struct Case {
        const char* faults;
        uint8_t state;
        const char* message;
    } cases[] = {
        {"statfs:*:EACCES", STATE_FILE_ERROR, "GENERAL DRIVE FAULT HAS OCCURRED"},
        {"statfs:*:EIO", STATE_INSERT_DISK, "GENERAL FAILURE OCCURRED ON DRIVE C:"},
        {"statfs:*:ENOMEDIUM", STATE_INSERT_DISK, "DISK HAS BEEN REMOVED"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.faults);
        ASSERT_EQ(start_files(c.faults), 0);
        InstallState = STATE_INSTALLING;
        EXPECT_FALSE(has_disk_space(10));
        EXPECT_EQ(InstallState, c.state);
        EXPECT_STREQ(error_message, c.message);
    }
    // An install drive that is not mapped cannot answer either.
    ASSERT_EQ(start_files(""), 0);
    // Q is a valid letter, so drive number 17 is asked for and the query itself has to fail.
    std::strcpy(install_dir, "Q:\\KEST");
    InstallState = STATE_INSTALLING;
    EXPECT_FALSE(has_disk_space(10));
    EXPECT_EQ(InstallState, STATE_FILE_ERROR);
    EXPECT_EQ(error_message, MSG_DRIVE_FAULT.text[LANGUAGE_ENGLISH]);
}

// Without "X:" the install path is a host path: its own volume answers, not
// the drive its first letter would name nor the current drive.
TEST_F(DiskSpaceTest, AnInstallPathWithoutADriveAsksItsOwnVolume) {
    std::filesystem::create_directories(root + "/run/KEST");
    // The large figure is a trap: if the wrong volume answered with it, 5000 bytes would fit and
    // the first expectation below would fail.
    ASSERT_EQ(start_files("space:*/elsewhere/*:4000000000,space:*/KEST/*:5000"), 0);
    const std::string absolute = root + "/c/KEST";
    // Neither path yields a drive number: the absolute one starts with a slash, and "KEST" has an
    // E where the colon should be. Both therefore go through path_free_space.
    for (const char* dir : {absolute.c_str(), "KEST"}) {
        SCOPED_TRACE(dir);
        std::strcpy(install_dir, dir);
        EXPECT_FALSE(has_disk_space(5000));
        EXPECT_TRUE(has_disk_space(4999));
        EXPECT_EQ(InstallState, STATE_INSTALLING);
    }
}

using DirectoryEntryTest = EngineTest;

TEST_F(DirectoryEntryTest, MakesOrPassesOverTheDirectoryAndDrawsBothBarsFull) {
    struct Case {
        const char* existing;  // what lies at C:\KEST\SAVE2 beforehand
    } cases[] = {{nullptr}, {"dir"}, {"file"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.existing ? c.existing : "nothing");
        // Clears what the previous case left, since each one begins from its own state of the
        // disk.
        std::filesystem::remove_all(root + "/c/KEST/SAVE2");
        if (c.existing && std::string(c.existing) == "dir")
            std::filesystem::create_directory(root + "/c/KEST/SAVE2");
        if (c.existing && std::string(c.existing) == "file") put("c/KEST/SAVE2", "x");
        // Wipes the bars of the previous case, so the widths measured below were drawn by this
        // call.
        std::fill(back.begin(), back.end(), 0);
        installed_count = 5;
        const uint32_t frames = host_frames_presented();
        install(0);
        EXPECT_EQ(InstallState, STATE_INSTALLING);
        EXPECT_EQ(entry_index, 1);
        EXPECT_EQ(installed_count, 6);
        EXPECT_EQ(host_frames_presented(), frames + 1);
        // A full bar is 171 steps of two units, 342 in all; a directory has no bytes to measure,
        // so both bars go straight there.
        EXPECT_EQ(bar_width_at(back.data(), 206, 19), 342);
        EXPECT_EQ(bar_width_at(back.data(), 226, 18), 342);
        if (c.existing && std::string(c.existing) == "file") {
            // The file counts as present, so make_directory is not called and the content
            // survives.
            EXPECT_EQ(content_of("c/KEST/SAVE2"), "x");
        } else {
            EXPECT_TRUE(std::filesystem::is_directory(root + "/c/KEST/SAVE2"));
        }
    }
}

TEST_F(DirectoryEntryTest, ADirectoryThatCannotBeMadeIsReportedAsSuch) {
    // Even a write-protected disk, which the handler reports first, ends as
    // "cannot create directory".
    for (const char* faults : {"mkdir:*:EACCES", "mkdir:*:EROFS"}) {
        SCOPED_TRACE(faults);
        ASSERT_EQ(start_files(faults), 0);
        install(0);
        EXPECT_EQ(InstallState, STATE_FILE_ERROR);
        EXPECT_EQ(error_message, MSG_CANNOT_CREATE_DIR.text[LANGUAGE_ENGLISH]);
        // The index stays on the entry, so a further call would try the same directory again.
        EXPECT_EQ(entry_index, 0);
        EXPECT_EQ(installed_count, 0);
        EXPECT_FALSE(exists("c/KEST/SAVE2"));
    }
}

}  // namespace
