// SPDX-License-Identifier: GPL-2.0-or-later
#include "engine/install_entry.h"

#include "testing/engine_fixture.h"
#include "engine/packed_install.h"
#include "engine/transfer_sizes.h"
#include "rnc/rnc.h"

namespace {

// Installs single manifest entries against a temporary disk and checks the files, the state and
// the frames that result. A test puts a source file in place, may have start_files inject faults
// or a free-space figure, and then installs one entry by index. Success must advance entry_index
// and installed_count; a failure must leave both and explain itself through InstallState and
// error_message. Plain copies, packed files, end markers, retries and backups all go through this
// path. Backups are off unless a test turns them on.
class InstallEntryTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        backup_enabled = false;
    }
    void put_source(uint16_t entry, const std::vector<uint8_t>& bytes) { put(source_file(entry), bytes); }
    std::vector<uint8_t> installed(const std::string& below_kest) const {
        std::string bytes = content_of("c/KEST/" + below_kest);
        return {bytes.begin(), bytes.end()};
    }
};

// The doubled separator comes from build_dest_path, which adds one after the directory and then
// appends the source name from its last slash on, slash included. For entry 7 that is C:\KEST, a
// separator, DATA, a separator and /HSPR-0-D.DAT, with all separators turned to slashes at the
// end. The blank that ends entry 12's name is kept too.
TEST_F(InstallEntryTest, DestinationPathsKeepTheirDoubledSeparatorAndBlanks) {
    struct Case {
        uint16_t entry;
        const char* path;
    } cases[] = {
        {7, "C:/KEST/DATA//HSPR-0-D.DAT"}, {2, "C:/KEST//RECONFIG.EXE"}, {12, "C:/KEST/DATA//SOUND-D.DAT "}};
    for (const Case& c : cases) {
        char buffer[INSTALL_DIR_SIZE] = "C:\\KEST";
        entry_index = c.entry;
        build_dest_path(buffer);
        EXPECT_STREQ(buffer, c.path);
    }
}

// The marker is tested before any file is touched, and the index must stay on it. The flag is
// cleared in each round so that the second marker has to set it again.
TEST_F(InstallEntryTest, EndMarkersCompleteTheRun) {
    for (uint16_t marker : {uint16_t{69}, uint16_t{93}}) {
        install_complete = 0;
        install(marker);
        EXPECT_EQ(InstallState, STATE_COMPLETE);
        EXPECT_EQ(install_complete, 1);
        EXPECT_EQ(entry_index, marker);
    }
}

TEST_F(InstallEntryTest, AnEmptyPlainSourceGivesAnEmptyFileAndNoBar) {
    put("c/KEST/RECONFIG.EXE", "old");
    put_source(ENTRY_RECONFIG, {});
    install(ENTRY_RECONFIG);
    EXPECT_EQ(InstallState, STATE_INSTALLING);
    EXPECT_EQ(entry_index, ENTRY_RECONFIG + 1);
    EXPECT_EQ(installed_count, 1);
    EXPECT_TRUE(installed("RECONFIG.EXE").empty());
    // The one frame is the one presented with empty bars; with no chunk to copy, no other follows.
    EXPECT_EQ(host_frames_presented(), 1u);
    EXPECT_EQ(bar_width_at(back.data(), 206, 19), 0);
    EXPECT_EQ(bar_width_at(back.data(), 226, 18), 0);
}

TEST_F(InstallEntryTest, APlainCopyMovesInChunksWithAFramePerChunk) {
    // One byte more than two full chunks, so the copy takes three steps of 32000, 32000 and 1
    // byte.
    const auto source = pattern_bytes(2 * 32000 + 1);
    put_source(ENTRY_RECONFIG, source);
    record_frames(4);
    install(ENTRY_RECONFIG);
    EXPECT_EQ(InstallState, STATE_INSTALLING);
    EXPECT_EQ(installed("RECONFIG.EXE"), source);
    EXPECT_EQ(host_frames_presented(), 4u);
    // The first frame comes before any data. Then 32000 × 171 ÷ 64001 rounds down to 85 steps,
    // 64000 bytes give 170 and the last byte completes 171; each step is two units wide.
    const uint16_t widths[] = {0, 170, 340, 342};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const auto image = frame(i);
        // Stops here if a frame was not recorded in full, because the measurements below read from
        // the image.
        ASSERT_EQ(image.size(), SCREEN_BYTES);
        EXPECT_EQ(bar_width_at(image.data(), 206, 19), widths[i]);
        EXPECT_EQ(bar_width_at(image.data(), 226, 18), widths[i]);
    }
}

// Reads of 10240, 10240, the rest and 0 bytes; the lower bar trails the
// upper one by a read.
TEST_F(InstallEntryTest, APackedSourceIsReadIntoSlotsAndUnpackedInPlace) {
    const auto data = pattern_bytes(25000, 7);
    const auto file = packed(data);
    // The frame count and widths below hold only for a file that takes two full reads and a
    // shorter third, so the packed size is pinned down first.
    ASSERT_GT(file.size(), 2 * PACKED_READ_CHUNK);
    ASSERT_LT(file.size(), 3 * PACKED_READ_CHUNK);
    put_source(ENTRY_MAIN, file);
    record_frames(5);
    install(ENTRY_MAIN);
    EXPECT_EQ(InstallState, STATE_INSTALLING);
    EXPECT_EQ(entry_index, ENTRY_MAIN + 1);
    EXPECT_EQ(installed("MAIN.EXE"), data);
    EXPECT_EQ(host_frames_presented(), 5u);
    const auto length = static_cast<int32_t>(file.size());
    // Divides before doubling, as bar_steps and bar_width do; doubling first could give an odd
    // step and a different width.
    const uint16_t first = static_cast<uint16_t>(2 * (10240 * 171 / length));
    const uint16_t second = static_cast<uint16_t>(2 * (20480 * 171 / length));
    const uint16_t upper[] = {0, first, second, 342, 342};
    const uint16_t lower[] = {0, 0, first, second, 342};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        const auto image = frame(i);
        ASSERT_EQ(image.size(), SCREEN_BYTES);
        EXPECT_EQ(bar_width_at(image.data(), 206, 19), upper[i]);
        EXPECT_EQ(bar_width_at(image.data(), 226, 18), lower[i]);
    }
    EXPECT_TRUE(guard_intact());
}

// The two entries differ in what has to fit: the plain one needs its file size, the packed one its
// unpacked size of 6000 bytes, whatever its packed file takes up. One byte above that must be
// enough.
TEST_F(InstallEntryTest, FreeSpaceEqualToTheFileIsAFullDisk) {
    const auto plain = pattern_bytes(5000);
    const auto data = pattern_bytes(6000, 3);
    put_source(ENTRY_RECONFIG, plain);
    put_source(ENTRY_MAIN, packed(data));
    struct Case {
        uint16_t entry;
        const char* dest;
        uint32_t needed;
    } cases[] = {{ENTRY_RECONFIG, "RECONFIG.EXE", 5000}, {ENTRY_MAIN, "MAIN.EXE", 6000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dest);
        ASSERT_EQ(start_files("space:*/c/*:" + std::to_string(c.needed)), 0);
        install(c.entry);
        EXPECT_EQ(InstallState, STATE_DISK_FULL);
        EXPECT_EQ(entry_index, c.entry);
        // The space check comes before the destination is created, so a refused entry leaves not
        // even an empty file.
        EXPECT_FALSE(exists(std::string("c/KEST/") + c.dest));

        ASSERT_EQ(start_files("space:*/c/*:" + std::to_string(c.needed + 1)), 0);
        install(c.entry);
        EXPECT_EQ(InstallState, STATE_INSTALLING);
        EXPECT_EQ(entry_index, c.entry + 1);
    }
    EXPECT_EQ(installed("RECONFIG.EXE"), plain);
    EXPECT_EQ(installed("MAIN.EXE"), data);
}

// The source is looked for before the backup step, so a missing one must leave the backup
// directory, the backup index and the installed file untouched. The count starts at 2 to show that
// it is kept, not cleared.
TEST_F(InstallEntryTest, AMissingSourceIsReportedAndNothingIsSaved) {
    backup_enabled = true;
    put("c/KEST/RECONFIG.EXE", "game exe");
    installed_count = 2;
    install(ENTRY_RECONFIG);
    EXPECT_EQ(InstallState, STATE_FILE_ERROR);
    EXPECT_EQ(error_message, MSG_CANT_FIND_FILE.text[LANGUAGE_ENGLISH]);
    EXPECT_EQ(entry_index, ENTRY_RECONFIG);
    EXPECT_EQ(installed_count, 2);
    EXPECT_EQ(last_backed_up_index, -1);
    EXPECT_TRUE(backup_dir_empty());
    EXPECT_EQ(content_of("c/KEST/RECONFIG.EXE"), "game exe");
}

TEST_F(InstallEntryTest, ADiskRemovedMidCopyIsRetriedFromTheStartWithoutASecondBackup) {
    backup_enabled = true;
    const auto source = pattern_bytes(2 * 32000 + 1);
    put_source(ENTRY_RECONFIG, source);
    put("c/KEST/RECONFIG.EXE", "game exe");
    // Lets the first read through and fails the second, so that exactly one chunk reaches the
    // destination.
    ASSERT_EQ(start_files("read:*/datadisk/RECONFIG.EXE:ENOMEDIUM:2"), 0);
    write_restore_header();
    InstallState = STATE_INSTALLING;
    const uint32_t descriptors = open_descriptors();

    install(ENTRY_RECONFIG);
    EXPECT_EQ(InstallState, STATE_INSERT_DISK);
    EXPECT_STREQ(error_message, "DISK HAS BEEN REMOVED");
    EXPECT_EQ(entry_index, ENTRY_RECONFIG);
    EXPECT_EQ(installed_count, 0);
    // This index is what protects the original on the retry: the destination now holds 32000 bytes
    // of the new file, and a second backup would save those in place of the game's own.
    EXPECT_EQ(last_backed_up_index, ENTRY_RECONFIG);
    EXPECT_EQ(installed("RECONFIG.EXE").size(), 32000u);
    // Both files must be closed on the failure path as well, or each disk prompt would leak
    // descriptors.
    EXPECT_EQ(open_descriptors(), descriptors);

    install(ENTRY_RECONFIG);  // space pressed with the disk back
    EXPECT_EQ(InstallState, STATE_INSTALLING);
    EXPECT_EQ(installed("RECONFIG.EXE"), source);
    EXPECT_EQ(content_of("c/KEST/BACK_KES/RECONFIG.EXE"), "game exe");
    // The whole batch file is compared, so a second COPY line for the same entry, left by a
    // repeated backup, would show up here.
    EXPECT_EQ(content_of("c/KEST/restkes.bat"),
              "COPY C:\\KEST\\BACK_KES\\*.DAT C:\\KEST\\DATA\r\n\r\n"
              "COPY C:\\KEST\\BACK_KES\\RECONFIG.EXE  C:\\KEST\\RECONFIG.EXE\r\n");
    EXPECT_EQ(open_descriptors(), descriptors);
}

// Failures on the way, each leaving the entry unfinished with its report.
TEST_F(InstallEntryTest, FailingFileStepsLeaveTheEntryWithTheirReport) {
    // 40000 bytes need two chunks, which gives the faults aimed at a second read or write a call
    // to hit.
    put_source(ENTRY_RECONFIG, pattern_bytes(40000));
    put_source(ENTRY_MAIN, packed(pattern_bytes(40000, 5)));
    // The error number decides between the two outcomes: EACCES ends as a file error, while EROFS
    // and ENOMEDIUM leave a disk prompt that the engine's own report must not replace. EIO on a
    // read or write is a file error as well. The flush rows cover data that was accepted by the
    // writes but fails on its way to the disk.
    struct Case {
        uint16_t entry;
        const char* faults;
        Language language;
        uint8_t state;
        const char* message;
        // clang-format off
    } cases[] = {
        {ENTRY_RECONFIG, "read:*/RECONFIG.EXE:EIO:2", LANGUAGE_ENGLISH, STATE_FILE_ERROR, "ERROR WHEN READING FILE"},
        {ENTRY_RECONFIG, "open:*/RECONFIG.EXE:EACCES", LANGUAGE_ENGLISH, STATE_FILE_ERROR, "ERROR WHEN READING FILE"},
        {ENTRY_RECONFIG, "create:*/KEST/RECONFIG.EXE:EACCES", LANGUAGE_ENGLISH, STATE_FILE_ERROR, "ERROR WHEN WRITING FILE"},
        {ENTRY_RECONFIG, "create:*/KEST/RECONFIG.EXE:EROFS", LANGUAGE_FRENCH, STATE_INSERT_DISK, "LE DISQUE C: EST PROTEGE !!"},
        {ENTRY_RECONFIG, "write:*/KEST/RECONFIG.EXE:EACCES:2", LANGUAGE_ENGLISH, STATE_FILE_ERROR, "ERROR WHEN WRITING FILE"},
        {ENTRY_RECONFIG, "flush:*/KEST/RECONFIG.EXE:EACCES", LANGUAGE_ENGLISH, STATE_FILE_ERROR, "ERROR WHEN WRITING FILE"},
        {ENTRY_RECONFIG, "flush:*/KEST/RECONFIG.EXE:EROFS", LANGUAGE_ENGLISH, STATE_INSERT_DISK, "HARD DRIVE C: IS PROTECTED !!"},
        {ENTRY_MAIN, "flush:*/KEST/MAIN.EXE:EACCES", LANGUAGE_ENGLISH, STATE_FILE_ERROR, "ERROR WHEN WRITING FILE"},
        {ENTRY_MAIN, "write:*/KEST/MAIN.EXE:EIO", LANGUAGE_FRENCH, STATE_FILE_ERROR, "ERREUR D'ECRITURE FICHIER"},
        {ENTRY_MAIN, "read:*/MAIN.EXE:ENOMEDIUM:3", LANGUAGE_ENGLISH, STATE_INSERT_DISK, "DISK HAS BEEN REMOVED"},
        {ENTRY_RECONFIG, "statfs:*:EACCES", LANGUAGE_ENGLISH, STATE_FILE_ERROR, "GENERAL DRIVE FAULT HAS OCCURRED"},
        {ENTRY_MAIN, "statfs:*:EACCES", LANGUAGE_FRENCH, STATE_FILE_ERROR, "ERREUR GENERALE SUR LE LECTEUR"},
        {ENTRY_MAIN, "statfs:*:ENOMEDIUM", LANGUAGE_ENGLISH, STATE_INSERT_DISK, "DISK HAS BEEN REMOVED"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.faults);
        ASSERT_EQ(start_files(c.faults), 0);
        current_language = c.language;
        installed_count = 0;
        install(c.entry);
        EXPECT_EQ(InstallState, c.state);
        EXPECT_STREQ(error_message, c.message);
        EXPECT_EQ(entry_index, c.entry);
        EXPECT_EQ(installed_count, 0);
    }
}

// A free-space query that fails stops the entry before the destination is
// made: the installed file stays as it was.
TEST_F(InstallEntryTest, AFailedSpaceQueryWritesNothing) {
    put_source(ENTRY_RECONFIG, pattern_bytes(100));
    put_source(ENTRY_MAIN, packed(pattern_bytes(100, 2)));
    for (uint16_t entry : {ENTRY_RECONFIG, ENTRY_MAIN}) {
        const std::string dest = std::string(entry == ENTRY_MAIN ? "MAIN.EXE" : "RECONFIG.EXE");
        // The old content is the probe: opening the destination for writing would already have
        // emptied it.
        put("c/KEST/" + dest, "old");
        ASSERT_EQ(start_files("statfs:*:EACCES"), 0);
        install(entry);
        EXPECT_EQ(InstallState, STATE_FILE_ERROR);
        EXPECT_EQ(content_of("c/KEST/" + dest), "old");
    }
}

// Packed sources that cannot be unpacked in place are read errors, reported
// before the destination is opened, so the installed file survives.
TEST_F(InstallEntryTest, UnusablePackedSourcesAreReadErrorsAndLeaveTheDestination) {
    auto good = packed(pattern_bytes(3000, 9));
    auto corrupt = good;
    // Damages every third byte from four past the header on. The header stays intact, so its sizes
    // still look right and the fault has to be found in the packed data.
    for (size_t i = RNC_HEADER_SIZE + 4; i < corrupt.size(); i += 3) corrupt[i] ^= 0x5A;
    auto huge_unpacked = good;  // claims an unpacked size that with leeway overflows B_SCREEN
    // The size is stored high byte first: 00 09 60 00 is 614400. The leeway in byte 16 comes on
    // top of it.
    huge_unpacked[4] = 0x00;
    huge_unpacked[5] = 0x09;
    huge_unpacked[6] = 0x60;
    huge_unpacked[7] = 0x00;
    huge_unpacked[16] = 1;
    std::vector<uint8_t> oversized(700000, 0xEE);  // larger than B_SCREEN, claims all of it as packed
    std::copy(good.begin(), good.begin() + RNC_HEADER_SIZE, oversized.begin());
    // Matches the real length of the file, so it cannot be refused as cut short; only the
    // comparison with the buffer can catch it.
    const uint32_t claimed = 700000 - RNC_HEADER_SIZE;
    oversized[8] = uint8_t(claimed >> 24);
    oversized[9] = uint8_t(claimed >> 16);
    oversized[10] = uint8_t(claimed >> 8);
    oversized[11] = uint8_t(claimed);
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* faults;
    } cases[] = {
        {"not packed", pattern_bytes(3000), ""},
        {"empty file", {}, ""},
        {"corrupt", corrupt, ""},
        {"unpacked size over the buffer", huge_unpacked, ""},
        {"packed size over the buffer", oversized, ""},
        {"length cannot be read", good, "seek:*/datadisk/MAIN.EXE:EACCES"},
    };
    for (Language language : {LANGUAGE_ENGLISH, LANGUAGE_FRENCH}) {
        current_language = language;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            ASSERT_EQ(start_files(c.faults), 0);
            put_source(ENTRY_MAIN, c.bytes);
            // Put back for each case, so that a destination opened by one bad source cannot go
            // unnoticed in the next.
            put("c/KEST/MAIN.EXE", "installed");
            install(ENTRY_MAIN);
            EXPECT_EQ(InstallState, STATE_FILE_ERROR);
            // Compares the catalogue's pointer, so the text must come from the message table in
            // the current language.
            EXPECT_EQ(error_message, MSG_READ_ERROR.text[language]);
            EXPECT_EQ(entry_index, ENTRY_MAIN);
            EXPECT_EQ(content_of("c/KEST/MAIN.EXE"), "installed");
            EXPECT_TRUE(guard_intact());
        }
    }
}

// A valid packed file with nothing in it is no error, unlike the zero-byte source refused above:
// the old destination is emptied and the entry counts as finished.
TEST_F(InstallEntryTest, AnEmptyPackedFileInstallsAnEmptyFile) {
    put_source(ENTRY_MMULTI, packed({}));
    put("c/KEST/DATA/MMULTI.DAT", "old");
    install(ENTRY_MMULTI);
    EXPECT_EQ(InstallState, STATE_INSTALLING);
    EXPECT_EQ(entry_index, ENTRY_MMULTI + 1);
    EXPECT_TRUE(installed("DATA/MMULTI.DAT").empty());
    // Checks that no second file appears whose name ends in two blanks.
    EXPECT_FALSE(exists("c/KEST/DATA/MMULTI.DAT  "));
}

}  // namespace
