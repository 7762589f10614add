// SPDX-License-Identifier: GPL-2.0-or-later
#include "engine/backup.h"

#include "testing/engine_fixture.h"
#include "engine/original_check.h"

namespace {

class BackupTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        for (uint16_t i : {ENTRY_RECONFIG, ENTRY_HSPR_TAB, ENTRY_HSPR_DAT, ENTRY_SOUND_DAT})
            put(source_file(i), "data disk " + std::to_string(i));
        start_script();
    }
    // As the check starts it: the state a failed header sets stands.
    void start_script() {
        InstallState = STATE_INSTALLING;
        write_restore_header();
    }
    std::string script() const { return content_of("c/KEST/restkes.bat"); }
    static std::string header() { return "COPY C:\\KEST\\BACK_KES\\*.DAT C:\\KEST\\DATA\r\n\r\n"; }
    static std::string line(const std::string& original, const std::string& name) {
        return "COPY C:\\KEST\\BACK_KES\\" + name + "  C:\\KEST\\" + original + "\r\n";
    }
};

// Which saved files get a line of their own: all but the .DAT files of DATA,
// which the header's wildcard brings back.
TEST_F(BackupTest, SavesTheReplacedFileAndLinesWhatTheWildcardMisses) {
    struct Case {
        uint16_t entry;
        const char* original;  // below C:\KEST
        const char* name;
        const char* content;
        std::string line;
    } cases[] = {
        {ENTRY_RECONFIG, "RECONFIG.EXE", "RECONFIG.EXE", "game exe", line("RECONFIG.EXE", "RECONFIG.EXE")},
        {ENTRY_HSPR_TAB, "DATA/HSPR-0-D.TAB", "HSPR-0-D.TAB", "game tab",
         line("DATA\\HSPR-0-D.TAB", "HSPR-0-D.TAB")},
        {ENTRY_HSPR_DAT, "DATA/HSPR-0-D.DAT", "HSPR-0-D.DAT", "game dat", ""},
        {ENTRY_SOUND_DAT, "DATA/SOUND-D.DAT", "SOUND-D.DAT", "game sound", ""},
    };
    std::string expected = header();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        put(std::string("c/KEST/") + c.original, c.content);
        install(c.entry);
        EXPECT_EQ(InstallState, STATE_INSTALLING);
        EXPECT_EQ(entry_index, c.entry + 1);
        EXPECT_EQ(last_backed_up_index, c.entry);
        EXPECT_EQ(content_of(std::string("c/KEST/BACK_KES/") + c.name), c.content);
        EXPECT_EQ(content_of(std::string("c/KEST/") + c.original), "data disk " + std::to_string(c.entry));
        expected += c.line;
    }
    // SOUND-D.TAB's trailing blank is kept in the line, as in every path built
    // from the entry.
    EXPECT_EQ(script(), expected);
    EXPECT_FALSE(exists("c/KEST/BACK_KES/BACKUP.TMP"));
}

TEST_F(BackupTest, NothingIsSavedForANewFileAndAnEmptyOriginalIsSaved) {
    install(ENTRY_HSPR_TAB);  // no original yet
    EXPECT_EQ(InstallState, STATE_INSTALLING);
    EXPECT_TRUE(backup_dir_empty());
    EXPECT_EQ(script(), header());

    put("c/KEST/RECONFIG.EXE", "");
    install(ENTRY_RECONFIG);
    EXPECT_EQ(InstallState, STATE_INSTALLING);
    EXPECT_TRUE(exists("c/KEST/BACK_KES/RECONFIG.EXE"));
    EXPECT_EQ(content_of("c/KEST/BACK_KES/RECONFIG.EXE"), "");
    EXPECT_EQ(script(), header() + line("RECONFIG.EXE", "RECONFIG.EXE"));
}

// With the switch N nothing of the backup runs: a fault on any of its
// operations would show.
TEST_F(BackupTest, WithoutBackupsNothingIsReadTestedOrWritten) {
    put("c/KEST/RECONFIG.EXE", "game exe");
    backup_enabled = false;
    ASSERT_EQ(start_files("stat:*/BACK_KES/*:EIO,open:*/KEST/RECONFIG.EXE:EIO,create:*/BACK_KES/*:EIO"), 0);
    install(ENTRY_RECONFIG);
    EXPECT_EQ(InstallState, STATE_INSTALLING);
    EXPECT_EQ(content_of("c/KEST/RECONFIG.EXE"), "data disk 2");
    EXPECT_TRUE(backup_dir_empty());
    EXPECT_EQ(script(), header());
}

// The game's own file, saved by an earlier run, is never replaced by what
// that run installed; the fresh script still brings it back.
TEST_F(BackupTest, AnExistingBackupIsKeptAndLinedInTheFreshScript) {
    put("c/KEST/BACK_KES/RECONFIG.EXE", "game exe");
    put("c/KEST/RECONFIG.EXE", "installed by the first run");
    install(ENTRY_RECONFIG);
    EXPECT_EQ(InstallState, STATE_INSTALLING);
    EXPECT_EQ(content_of("c/KEST/BACK_KES/RECONFIG.EXE"), "game exe");
    EXPECT_EQ(script(), header() + line("RECONFIG.EXE", "RECONFIG.EXE"));

    // A second run in the same program run: the header starts it afresh, so
    // the same index gets its line again.
    start_script();
    install(ENTRY_RECONFIG);
    EXPECT_EQ(InstallState, STATE_INSTALLING);
    EXPECT_EQ(content_of("c/KEST/BACK_KES/RECONFIG.EXE"), "game exe");
    EXPECT_EQ(script(), header() + line("RECONFIG.EXE", "RECONFIG.EXE"));
}

// A destination that already holds what the entry installs (an earlier run
// put it there) is no original: nothing is saved and no line is written.
// Anything else of the same length still is.
TEST_F(BackupTest, TheDataDisksOwnFileIsNotSaved) {
    const std::vector<uint8_t> program = pattern_bytes(70000, 3);
    put(source_file(ENTRY_MAIN), packed(program));
    std::vector<uint8_t> one_byte_off = program;
    one_byte_off[69999] ^= 1;
    struct Case {
        const char* name;
        uint16_t entry;
        const char* original;  // below c/KEST
        std::string installed;
        bool saved;
    } cases[] = {
        {"plain, the same", ENTRY_RECONFIG, "RECONFIG.EXE", "data disk 2", false},
        {"plain, same length", ENTRY_RECONFIG, "RECONFIG.EXE", "data disk 3", true},
        {"plain, longer", ENTRY_RECONFIG, "RECONFIG.EXE", "data disk 22", true},
        {"packed, the unpacked bytes", ENTRY_MAIN, "MAIN.EXE", std::string(program.begin(), program.end()), false},
        {"packed, one byte off", ENTRY_MAIN, "MAIN.EXE", std::string(one_byte_off.begin(), one_byte_off.end()),
         true},
        {"packed, the packed file", ENTRY_MAIN, "MAIN.EXE", content_of(source_file(ENTRY_MAIN)), true},
        {"DATA, the same", ENTRY_HSPR_TAB, "DATA/HSPR-0-D.TAB", "data disk 6", false},
        {"both empty", ENTRY_HSPR_DAT, "DATA/HSPR-0-D.DAT", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(root + "/c/KEST/BACK_KES");
        std::filesystem::create_directories(root + "/c/KEST/BACK_KES");
        if (c.entry == ENTRY_HSPR_DAT) put(source_file(c.entry), "");
        put(std::string("c/KEST/") + c.original, c.installed);
        start_script();
        install(c.entry);
        EXPECT_EQ(InstallState, STATE_INSTALLING);
        EXPECT_EQ(entry_index, c.entry + 1);
        const std::string name = std::string(c.original).substr(std::string(c.original).rfind('/') + 1);
        EXPECT_EQ(exists("c/KEST/BACK_KES/" + name), c.saved);
        if (c.saved) {
            EXPECT_EQ(content_of("c/KEST/BACK_KES/" + name), c.installed);
        }
        const bool lined = c.saved && c.entry != ENTRY_HSPR_DAT;
        EXPECT_EQ(script(),
                  header() +
                      (lined ? line(std::string(c.entry == ENTRY_HSPR_TAB ? "DATA\\" : "") + name, name) : ""));
    }
}

// The script names the install directory as DOS can reach it: a host path
// typed for a place on a drive gets that drive's form; only a place on no
// drive keeps a host path (from the root), and the installer says so.
TEST_F(BackupTest, TheScriptNamesPathsInTheirDriveForm) {
    struct Case {
        const char* name;
        std::string typed;  // "@" stands for the scratch root
        std::string game;   // below the root
        std::string named;  // the script's form; "@" for the root
        bool note;          // the line that only kest-restore can run it
    } cases[] = {
        {"drive path", "C:\\KEST", "c/KEST", "C:\\KEST", false},
        {"drive path as typed", "c:kest\\", "c/KEST", "c:kest\\", false},
        {"host path on drive C", "@/c/KEST", "c/KEST", "C:\\KEST", false},
        {"host path, other case", "@/C/kest/", "c/KEST", "C:\\KEST", false},
        {"nested on drive C", "@\\c\\GAMES\\KEST", "c/GAMES/KEST", "C:\\GAMES\\KEST", false},
        {"relative, on drive C", "../c/KEST", "c/KEST", "C:\\KEST", false},
        {"the root of drive D", "@/d", "d", "D:", false},
        {"on no drive", "@/elsewhere/KEST", "elsewhere/KEST", "@/elsewhere/KEST", true},
        {"relative, on no drive", "../elsewhere/./KEST", "elsewhere/KEST", "@/elsewhere/KEST", true},
    };
    std::filesystem::create_directories(root + "/d");
    ASSERT_EQ(start_files("", "d"), 0);
    auto at_root = [&](std::string text) {
        if (const size_t at = text.find('@'); at != std::string::npos) text.replace(at, 1, root);
        return text;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(root + "/" + c.game + "/BACK_KES");
        std::filesystem::create_directories(root + "/" + c.game + "/BACK_KES");
        put(c.game + "/RECONFIG.EXE", "game exe");
        std::strcpy(install_dir, at_root(c.typed).c_str());
        testing::internal::CaptureStderr();
        start_script();
        install(ENTRY_RECONFIG);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(InstallState, STATE_INSTALLING);
        const std::string d = at_root(c.named);
        EXPECT_EQ(content_of(c.game + "/restkes.bat"), "COPY " + d + "\\BACK_KES\\*.DAT " + d + "\\DATA\r\n\r\n" +
                                                           "COPY " + d + "\\BACK_KES\\RECONFIG.EXE  " + d +
                                                           "\\RECONFIG.EXE\r\n");
        EXPECT_EQ(err, c.note ? "kest-install: " + d + " lies on no DOS drive: only kest-restore can carry out " +
                                    at_root(c.typed) + "\\restkes.bat\n"
                              : "");
    }
}

TEST_F(BackupTest, ALeftoverTemporaryFileIsRemovedFirst) {
    put("c/KEST/BACK_KES/BACKUP.TMP", "half of an earlier attempt");
    put("c/KEST/RECONFIG.EXE", "game exe");
    ASSERT_EQ(start_files("remove:*/BACKUP.TMP:EACCES"), 0);
    start_script();
    install(ENTRY_RECONFIG);
    EXPECT_EQ(InstallState, STATE_FILE_ERROR);
    EXPECT_EQ(error_message, MSG_WRITE_ERROR.text[LANGUAGE_ENGLISH]);
    EXPECT_EQ(content_of("c/KEST/RECONFIG.EXE"), "game exe");

    ASSERT_EQ(start_files(""), 0);
    start_script();
    install(ENTRY_RECONFIG);
    EXPECT_EQ(InstallState, STATE_INSTALLING);
    EXPECT_EQ(content_of("c/KEST/BACK_KES/RECONFIG.EXE"), "game exe");
    EXPECT_FALSE(exists("c/KEST/BACK_KES/BACKUP.TMP"));
}

// A backup that cannot be completed stops the entry before the original is
// touched and leaves nothing under the backup name.
TEST_F(BackupTest, AnIncompleteBackupStopsTheEntry) {
    const std::string original = std::string(70000, 'g');
    struct Case {
        const char* faults;
        uint8_t state;
        const char* message;  // nullptr: none checked (disk full)
    } cases[] = {
        {"space:*/c/*:40000", STATE_DISK_FULL, nullptr},
        {"write:*/BACKUP.TMP:EACCES:2", STATE_FILE_ERROR, "ERROR WHEN WRITING FILE"},
        {"flush:*/BACKUP.TMP:EACCES", STATE_FILE_ERROR, "ERROR WHEN WRITING FILE"},
        {"rename:*:EACCES", STATE_FILE_ERROR, "ERROR WHEN WRITING FILE"},
        {"create:*/BACKUP.TMP:EACCES", STATE_FILE_ERROR, "ERROR WHEN WRITING FILE"},
        {"open:*/KEST/RECONFIG.EXE:EACCES", STATE_FILE_ERROR, "ERROR WHEN READING FILE"},
        {"read:*/KEST/RECONFIG.EXE:EACCES:2", STATE_FILE_ERROR, "ERROR WHEN READING FILE"},
        {"create:*/BACKUP.TMP:EROFS", STATE_INSERT_DISK, "HARD DRIVE C: IS PROTECTED !!"},
        {"write:*/BACKUP.TMP:ENOMEDIUM", STATE_INSERT_DISK, "DISK HAS BEEN REMOVED"},
        {"read:*/KEST/RECONFIG.EXE:EIO", STATE_FILE_ERROR, "ERROR WHEN READING FILE"},
        {"stat:*/BACK_KES/RECONFIG.EXE:ENOMEDIUM", STATE_INSERT_DISK, "DISK HAS BEEN REMOVED"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.faults);
        put("c/KEST/RECONFIG.EXE", original);
        ASSERT_EQ(start_files(c.faults), 0);
        start_script();
        install(ENTRY_RECONFIG);
        EXPECT_EQ(InstallState, c.state);
        if (c.message != nullptr) {
            EXPECT_STREQ(error_message, c.message);
        }
        EXPECT_EQ(entry_index, ENTRY_RECONFIG);
        EXPECT_EQ(last_backed_up_index, -1);
        EXPECT_FALSE(exists("c/KEST/BACK_KES/RECONFIG.EXE"));
        EXPECT_EQ(content_of("c/KEST/RECONFIG.EXE"), original);
        EXPECT_EQ(script(), header());
    }
    // Once the fault is gone the entry saves the game's file and installs.
    ASSERT_EQ(start_files(""), 0);
    start_script();
    install(ENTRY_RECONFIG);
    EXPECT_EQ(InstallState, STATE_INSTALLING);
    EXPECT_EQ(content_of("c/KEST/BACK_KES/RECONFIG.EXE"), original);
    EXPECT_EQ(content_of("c/KEST/RECONFIG.EXE"), "data disk 2");
}

TEST_F(BackupTest, AScriptLineThatCannotBeFlushedStopsTheEntry) {
    put("c/KEST/RECONFIG.EXE", "game exe");
    ASSERT_EQ(start_files("flush:*restkes.bat:EACCES:2"), 0);  // the header's flush passes
    start_script();
    ASSERT_EQ(InstallState, STATE_INSTALLING);
    install(ENTRY_RECONFIG);
    EXPECT_EQ(InstallState, STATE_FILE_ERROR);
    EXPECT_EQ(error_message, MSG_WRITE_ERROR.text[LANGUAGE_ENGLISH]);
    EXPECT_EQ(entry_index, ENTRY_RECONFIG);
    EXPECT_EQ(content_of("c/KEST/RECONFIG.EXE"), "game exe");
}

}  // namespace

namespace {

// Every write of the script must go through whole. The script is written
// whole each time: the header is the first write, the first line's the second.
TEST_F(BackupTest, AScriptWriteCutShortStopsTheRunBeforeAnOriginalIsReplaced) {
    struct Case {
        const char* faults;
        uint8_t header_state;  // after the header
        uint8_t line_state;    // after the RECONFIG.EXE entry (when the header passed)
    } cases[] = {
        {"write:*restkes.bat:ENOSPC:1", STATE_FILE_ERROR, 0},
        {"write:*restkes.bat:EIO:1", STATE_FILE_ERROR, 0},
        {"space:*restkes.bat:20", STATE_DISK_FULL, 0},
        {"write:*restkes.bat:ENOSPC:2", STATE_INSTALLING, STATE_FILE_ERROR},
        {"write:*restkes.bat:EIO:2", STATE_INSTALLING, STATE_FILE_ERROR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.faults);
        std::filesystem::remove_all(root + "/c/KEST/BACK_KES");
        std::filesystem::create_directories(root + "/c/KEST/BACK_KES");
        put("c/KEST/RECONFIG.EXE", "game exe");
        ASSERT_EQ(start_files(c.faults), 0);
        start_script();
        EXPECT_EQ(InstallState, c.header_state);
        if (c.header_state == STATE_FILE_ERROR) {
            EXPECT_EQ(error_message, MSG_WRITE_ERROR.text[LANGUAGE_ENGLISH]);
        }
        if (c.header_state != STATE_INSTALLING) continue;
        install(ENTRY_RECONFIG);
        EXPECT_EQ(InstallState, c.line_state);
        EXPECT_EQ(error_message, MSG_WRITE_ERROR.text[LANGUAGE_ENGLISH]);
        EXPECT_EQ(entry_index, ENTRY_RECONFIG);
        EXPECT_EQ(content_of("c/KEST/RECONFIG.EXE"), "game exe");
        EXPECT_EQ(content_of("c/KEST/BACK_KES/RECONFIG.EXE"), "game exe");
    }
}

// After a disk prompt the entry is tried again: the script then holds every
// line whole, never the broken start of one.
TEST_F(BackupTest, AfterAScriptWriteFaultTheRetryLeavesAWholeScript) {
    struct Case {
        const char* faults;
        uint16_t entry;
        std::string script;
    } cases[] = {
        // A write-protected drive at the line, then at the header.
        {"write:*restkes.bat:EROFS:2", ENTRY_RECONFIG, header() + line("RECONFIG.EXE", "RECONFIG.EXE")},
        {"write:*restkes.bat:EROFS:1", ENTRY_HSPR_DAT, header()},
        {"create:*restkes.bat:EROFS:1", ENTRY_HSPR_DAT, header()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.faults);
        std::filesystem::remove_all(root + "/c/KEST/BACK_KES");
        std::filesystem::create_directories(root + "/c/KEST/BACK_KES");
        std::filesystem::remove(root + "/c/KEST/restkes.bat");
        // The game's files again: a file that holds the data disk's bytes
        // already is not saved, and would need no script.
        put("c/KEST/RECONFIG.EXE", "game exe");
        put("c/KEST/DATA/HSPR-0-D.DAT", "game dat");
        ASSERT_EQ(start_files(c.faults), 0);
        start_script();
        if (InstallState == STATE_INSTALLING) install(c.entry);
        EXPECT_EQ(InstallState, STATE_INSERT_DISK);
        install(c.entry);  // the retry
        EXPECT_EQ(InstallState, STATE_INSTALLING);
        EXPECT_EQ(entry_index, c.entry + 1);
        EXPECT_EQ(script(), c.script);
    }
}

}  // namespace
