// SPDX-License-Identifier: GPL-2.0-or-later
// The file layer on real directories: DOS paths, lookup by case, drives and
// the results callers test.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "files/file_services.h"
#include "host/files/directories.h"
#include "host/files/settings.h"
#include "host/files/fixture.h"

namespace {

using FileLayer = FilesFixture;

// Exercises the file layer on real directories below the fixture's root, where "dos" is drive C
// and "run" is where relative host paths begin. Many tests check the disk as well as the result,
// since a twin in another case or a stray file shows only there. Others depend on the order of
// calls: a lookup lets the layer keep what it saw, a change follows, and the next lookup must show
// it. names_in sorts because directory iteration has no fixed order.
std::vector<std::string> names_in(const std::string& directory) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(FileLayer, EverySpellingOfAPathReachesTheSameFile) {
    put("dos/KEST/DATA/MAIN.EXE", "main");
    put("dos/KEST/DATA/MAP01.DAT", "map");
    put("run/datadisk/MMULTI.DAT", "multi");
    // Differs in case from the real path only below the fixture's root; the next test folds the
    // directories above it as well.
    const std::string host_path = root + "/DOS/kest/Data/main.exe";
    const struct {
        const char* path;
        const char* content;
    } cases[] = {
        {"C:/KEST/DATA//MAIN.EXE", "main"},       {"C:\\KEST\\DATA\\MAIN.EXE", "main"},
        {"c:\\kest\\data\\main.exe", "main"},     {"C:\\KEST  \\DATA\\MAIN.EXE   ", "main"},
        {"C:\\\\KEST\\/DATA\\MAIN.EXE", "main"},  {"C:KEST\\DATA\\MAIN.EXE", "main"},
        {"C:\\KEST/data/map01.dat", "map"},       {"datadisk/MMULTI.DAT  ", "multi"},
        {"DATADISK\\mmulti.dat", "multi"},        {host_path.c_str(), "main"},
        {"C:\\KEST\\DATA\\MAIN.EX", "<missing>"}, {"C:\\KEST\\DATA\\MAIN.EXE\\X", "<missing>"},
    };
    // The last two rows guard against loose matching: "MAIN.EX" must not find a longer name, and a
    // file used as a directory leads nowhere.
    for (const auto& c : cases) EXPECT_EQ(read_through_layer(c.path), c.content) << c.path;
}

TEST_F(FileLayer, HostPathsFoldCaseFromTheRoot) {
    put("dos/kest/data/main.exe", "main");
    std::string upper = root + "/DOS/KEST/DATA/MAIN.EXE";
    // Raises the whole path, the directories above the fixture's root included, so the lookup has
    // to fold case from "/" down. The parameter is unsigned char because toupper is undefined for
    // negative values other than EOF.
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
    const std::string cases[] = {
        upper,
        root + "\\dos\\KEST\\\\data\\MAIN.EXE  ",
        root + "/dos/kest/data/../data/./main.exe",
        "../DOS/Kest/DATA/main.exe",
        "..\\dos\\kest\\data\\MAIN.EXE",
    };
    for (const std::string& path : cases) EXPECT_EQ(read_through_layer(path.c_str()), "main") << path;
}

TEST_F(FileLayer, ExistenceCountsDirectoriesAndFiles) {
    put("dos/KEST/DATA/MAIN.EXE", "main");
    EXPECT_EQ(file_exists("C:\\KEST"), 0);
    EXPECT_EQ(file_exists("C:\\kest\\data\\"), 0);
    EXPECT_EQ(file_exists("C:\\KEST\\DATA\\MAIN.EXE"), 0);
    EXPECT_EQ(file_exists("C:\\"), 0);
    // "C:" alone names the drive's current directory, which exists.
    EXPECT_EQ(file_exists("C:"), 0);
    EXPECT_EQ(file_exists("C:\\KEST\\SAVE2"), -1);
    EXPECT_EQ(file_exists("D:\\"), -1);
}

TEST_F(FileLayer, CreateEmptiesAnExistingFileAndLeavesItOpen) {
    put("dos/KEST/BIG.DAT", std::string(1000, 'x'));
    // The lower-case name must find BIG.DAT and empty it, not make a second file beside it; the
    // listing at the end shows a single name in its old case.
    FileHandle handle = open_file("C:\\KEST\\big.dat", OPEN_CREATE);
    ASSERT_GT(handle, 0);
    EXPECT_EQ(file_length(handle), 0);
    // Read while the handle is still open: the file is emptied by the open, not by the close.
    EXPECT_EQ(content_of("dos/KEST/BIG.DAT"), "");
    EXPECT_EQ(write_file(handle, "abc", 3), 3);
    EXPECT_EQ(file_length(handle), 3);
    EXPECT_EQ(write_file(handle, "de", 2), 2);  // the length query left the position at the end
    EXPECT_EQ(close_file(handle), 0);
    EXPECT_EQ(content_of("dos/KEST/BIG.DAT"), "abcde");
    EXPECT_EQ(names_in(root + "/dos/KEST"), std::vector<std::string>{"BIG.DAT"});
}

TEST_F(FileLayer, OpeningAMissingFileFailsAndCreatesNothing) {
    std::filesystem::create_directories(root + "/dos/KEST");
    EXPECT_EQ(open_file("C:\\KEST\\MISSING.DAT", OPEN_EXISTING), -1);
    EXPECT_EQ(open_file("C:\\KEST", OPEN_EXISTING), -1);  // a directory is no file
    // Creating makes the file only, never a missing directory on the way; the listing of "dos"
    // below confirms that NOWHERE was not made.
    EXPECT_EQ(open_file("C:\\NOWHERE\\NEW.DAT", OPEN_CREATE), -1);
    EXPECT_TRUE(names_in(root + "/dos/KEST").empty());
    EXPECT_EQ(names_in(root + "/dos"), std::vector<std::string>{"KEST"});
}

TEST_F(FileLayer, ReadOnlySourcesOpenForReadingOnly) {
    put("run/datadisk/SOURCE.DAT", "source");
    // Takes away write permission from both the file and its directory, so the open has to succeed
    // with reading alone.
    chmod((root + "/run/datadisk/SOURCE.DAT").c_str(), 0444);
    chmod((root + "/run/datadisk").c_str(), 0555);
    FileHandle handle = open_file("datadisk/SOURCE.DAT", OPEN_EXISTING);
    ASSERT_GT(handle, 0);
    char buffer[16];
    EXPECT_EQ(read_file(handle, buffer, sizeof buffer), 6);
    // A refused write gives -1, which callers can tell from the 0 of a full disk.
    EXPECT_EQ(write_file(handle, "x", 1), -1);
    EXPECT_EQ(close_file(handle), 0);
    // The first close ends the handle, so a second one must fail.
    EXPECT_EQ(close_file(handle), -1);
    // Gives back write permission so that the file can be removed afterwards.
    chmod((root + "/run/datadisk").c_str(), 0755);
}

TEST_F(FileLayer, AnEmptyFileHasLengthZeroAndReadsNothing) {
    put("dos/EMPTY.DAT", "");
    FileHandle handle = open_file("C:\\EMPTY.DAT", OPEN_EXISTING);
    ASSERT_GT(handle, 0);
    EXPECT_EQ(file_length(handle), 0);
    char buffer[8];
    // 0 means the end of the file; a failed read gives -1.
    EXPECT_EQ(read_file(handle, buffer, sizeof buffer), 0);
    close_file(handle);
}

TEST_F(FileLayer, ReadsStopAtTheEndAndLengthKeepsThePosition) {
    put("dos/TEN.DAT", "0123456789");
    FileHandle handle = open_file("C:\\TEN.DAT", OPEN_EXISTING);
    ASSERT_GT(handle, 0);
    char buffer[8];
    EXPECT_EQ(read_file(handle, buffer, 4), 4);
    EXPECT_EQ(file_length(handle), 10);
    // Asks for 8 bytes, but 4 of the 10 are already read, so 6 remain.
    EXPECT_EQ(read_file(handle, buffer, 8), 6);
    // Starting at '4' proves that the length query in between did not move the position.
    EXPECT_EQ(std::string(buffer, 6), "456789");
    EXPECT_EQ(read_file(handle, buffer, 8), 0);
    close_file(handle);
    EXPECT_EQ(file_length(handle), -1);
    EXPECT_EQ(read_file(handle, buffer, 8), -1);
    // 0 is no handle: a successful open is expected to give a number above it.
    EXPECT_EQ(read_file(0, buffer, 8), -1);
}

TEST_F(FileLayer, MakeDirectoryMakesTheLastDirectoryOnly) {
    // The parent A is missing, so the call fails, and the next check shows that it did not make A
    // on the way.
    EXPECT_EQ(make_directory("C:\\A\\B"), -1);
    EXPECT_FALSE(exists("dos/A"));
    EXPECT_EQ(make_directory("C:\\A"), 0);
    // The parent is found as "A" whatever its spelling, while the new name keeps its case and
    // loses only its trailing blanks.
    EXPECT_EQ(make_directory("C:\\a\\Save2  "), 0);
    EXPECT_EQ(make_directory("C:\\A\\SAVE2"), -1);  // already there under another case
    EXPECT_EQ(names_in(root + "/dos/A"), std::vector<std::string>{"Save2"});
}

TEST_F(FileLayer, ExactCaseWinsThenTheFirstInByteOrder) {
    // Three files whose names differ only in case, so this test needs a file system that tells
    // case apart.
    put("dos/readme.txt", "lower");
    put("dos/ReadMe.txt", "mixed");
    put("dos/README.TXT", "upper");
    const struct {
        const char* path;
        const char* content;
    } cases[] = {
        {"C:\\readme.txt", "lower"}, {"C:\\ReadMe.txt  ", "mixed"},
        {"C:\\README.TXT", "upper"}, {"C:\\Readme.Txt", "upper"},  // "README.TXT" < "ReadMe.txt" < "readme.txt"
        {"C:\\rEADME.TXT", "upper"},
    };
    for (const auto& c : cases) EXPECT_EQ(read_through_layer(c.path), c.content) << c.path;
}

// Names not found in their own case are looked up in a kept listing of the
// directory: each change of a name there, through the layer or not, shows at
// the next lookup.
TEST_F(FileLayer, LookupsSeeEveryChangeOfTheDirectory) {
    put("dos/KEST/data.dat", "first");
    const std::string kest = root + "/dos/KEST";
    EXPECT_EQ(read_through_layer("C:\\KEST\\DATA.DAT"), "first");
    // A miss on purpose: the same name must be found once the file is made, so a kept miss would
    // show here.
    EXPECT_EQ(file_exists("C:\\KEST\\NEW.DAT"), -1);
    // ASSERT_GT leaves only the function it stands in, and that function must return void; on a
    // failed open the lambda ends and the test goes on.
    const auto write_through_layer = [](const char* path, const char* text) {
        const FileHandle handle = open_file(path, OPEN_CREATE);
        ASSERT_GT(handle, 0) << path;
        EXPECT_EQ(write_file(handle, text, static_cast<uint32_t>(std::strlen(text))),
                  static_cast<int32_t>(std::strlen(text)));
        close_file(handle);
    };
    write_through_layer("C:\\KEST\\new.dat", "made");
    EXPECT_EQ(read_through_layer("C:\\KEST\\NEW.DAT"), "made");
    EXPECT_EQ(rename_file("C:\\KEST\\NEW.DAT", "C:\\KEST\\moved.dat"), 0);
    // The old name must be gone as well as the new one found, so a rename has to update both sides
    // of what the layer keeps.
    EXPECT_EQ(file_exists("C:\\KEST\\NEW.DAT"), -1);
    EXPECT_EQ(read_through_layer("C:\\KEST\\MOVED.DAT"), "made");
    EXPECT_EQ(make_directory("C:\\KEST\\save2"), 0);
    EXPECT_EQ(file_exists("C:\\KEST\\SAVE2"), 0);
    EXPECT_EQ(delete_file("C:\\KEST\\MOVED.DAT"), 0);
    EXPECT_EQ(file_exists("C:\\KEST\\MOVED.DAT"), -1);
    // A name that comes first in byte order, made beside the layer: the
    // directory's times show the change (set apart here, as a later moment
    // would).
    put("dos/KEST/Data.dat", "second");
    // File times can be too coarse to tell two quick changes apart. Setting the directory to
    // second 1000 makes its time differ from the one seen at the last lookup.
    const timespec long_ago[2] = {{1000, 0}, {1000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, kest.c_str(), long_ago, 0), 0);
    // "DATA.DAT" matches neither file exactly, and "Data.dat" sorts before "data.dat", so the new
    // file wins as soon as the listing is read again.
    EXPECT_EQ(read_through_layer("C:\\KEST\\DATA.DAT"), "second");
    std::filesystem::remove(kest + "/Data.dat");
    std::filesystem::remove(kest + "/data.dat");
    // Must differ from the 1000 used above, or the directory could look unchanged since the last
    // lookup.
    const timespec later[2] = {{2000, 0}, {2000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, kest.c_str(), later, 0), 0);
    EXPECT_EQ(file_exists("C:\\KEST\\DATA.DAT"), -1);
}

// Directories a path passes through are looked up once; a rename or a
// removal through the layer shows at the next walk.
TEST_F(FileLayer, WalksSeeDirectoriesRenamedAndRemoved) {
    put("dos/OLD/SUB/F.DAT", "f");
    // Walks through OLD and SUB before the rename, so that anything kept about them is out of date
    // afterwards.
    EXPECT_EQ(read_through_layer("C:\\OLD\\SUB\\F.DAT"), "f");
    EXPECT_EQ(rename_file("C:\\OLD", "C:\\New"), 0);
    // The renamed directory must take its whole subtree along: the old path to F.DAT fails while
    // the new one works.
    EXPECT_EQ(read_through_layer("C:\\OLD\\SUB\\F.DAT"), "<missing>");
    EXPECT_EQ(read_through_layer("C:\\NEW\\SUB\\F.DAT"), "f");
    EXPECT_EQ(rename_file("C:\\NEW\\SUB\\F.DAT", "C:\\NEW\\F.DAT"), 0);
    EXPECT_EQ(file_exists("C:\\NEW\\SUB\\F.DAT"), -1);
    EXPECT_EQ(read_through_layer("C:\\New\\F.DAT"), "f");
    // The old spelling now names another directory, made in another case.
    EXPECT_EQ(make_directory("C:\\old"), 0);
    EXPECT_EQ(make_directory("C:\\OLD\\SUB"), 0);
    // "C:\\OLD\\SUB" has to land in the new "old", not in "New", where the former OLD went.
    EXPECT_TRUE(exists("dos/old/SUB"));
    EXPECT_EQ(delete_file("C:\\NEW\\F.DAT"), 0);
    EXPECT_EQ(file_exists("C:\\New\\SUB"), 0);
    // SUB goes first so that New is empty when its turn comes; F.DAT was deleted above.
    EXPECT_EQ(host_remove_directory(root + "/dos/New/SUB"), true);
    EXPECT_EQ(host_remove_directory(root + "/dos/New"), true);
    EXPECT_EQ(make_directory("C:\\new"), 0);
    EXPECT_EQ(make_directory("C:\\New\\SUB"), 0);
    // The directory is now spelled "new", so a walk that still remembered "New" would miss it.
    EXPECT_TRUE(exists("dos/new/SUB"));
}

// A file renamed through the layer is found under its new name, in any case,
// where listings were kept; where it left, a name of the same letters that
// stayed behind is found in its place.
TEST_F(FileLayer, AFileRenamedElsewhereIsFoundOnlyWhereItWent) {
    put("dos/KEST/BACK/TMP.DAT", "copy");
    put("dos/KEST/BACK/tmp.dat", "other");
    put("dos/KEST/DATA/keep.dat", "kept");
    EXPECT_EQ(read_through_layer("C:\\KEST\\DATA\\KEEP.DAT"), "kept");  // both listings read
    // "Tmp.Dat" matches neither file exactly, so TMP.DAT, first in byte order, answers with
    // "copy".
    EXPECT_EQ(read_through_layer("C:\\KEST\\BACK\\Tmp.Dat"), "copy");
    // Looks for MAIN.EXE before it exists, so the rename that brings it in must also undo this
    // miss.
    EXPECT_EQ(file_exists("C:\\KEST\\DATA\\MAIN.EXE"), -1);
    EXPECT_EQ(rename_file("C:\\KEST\\BACK\\TMP.DAT", "C:\\KEST\\DATA\\main.exe"), 0);
    EXPECT_EQ(read_through_layer("C:\\KEST\\DATA\\MAIN.EXE"), "copy");
    // With TMP.DAT gone, the same spelling now has to fall back to tmp.dat, which held "other" all
    // along.
    EXPECT_EQ(read_through_layer("C:\\KEST\\BACK\\Tmp.Dat"), "other");
    EXPECT_EQ(read_through_layer("C:\\KEST\\DATA\\KEEP.DAT"), "kept");
    // No file is spelled TMP.DAT any more, so the source resolves to tmp.dat, and the last check
    // finds neither left in BACK.
    EXPECT_EQ(rename_file("C:\\KEST\\BACK\\TMP.DAT", "C:\\KEST\\DATA\\Keep.Dat"), 0);
    EXPECT_EQ(read_through_layer("C:\\KEST\\DATA\\KEEP.DAT"), "other");  // "Keep.Dat" < "keep.dat"
    EXPECT_EQ(file_exists("C:\\KEST\\BACK\\TMP.DAT"), -1);
}

TEST_F(FileLayer, CreatedNamesAreTakenAsWritten) {
    std::filesystem::create_directories(root + "/dos/KEST/DATA");
    put("dos/KEST/DATA/OLD.DAT", "old");
    // The first name is new and keeps its own case without the trailing blanks; the second finds
    // OLD.DAT, which keeps its name and is emptied. In both, "kest" and "data" must resolve to the
    // directories already there.
    const char* created[] = {"C:\\kest\\data\\NewFile.Dat  ", "C:\\KEST\\DATA\\old.dat"};
    for (const char* path : created) {
        FileHandle handle = open_file(path, OPEN_CREATE);
        ASSERT_GT(handle, 0) << path;
        close_file(handle);
    }
    // A second entry such as "kest" here would mean that the path was taken literally instead of
    // matched by case.
    EXPECT_EQ(names_in(root + "/dos"), std::vector<std::string>{"KEST"});
    EXPECT_EQ(names_in(root + "/dos/KEST"), std::vector<std::string>{"DATA"});
    EXPECT_EQ(names_in(root + "/dos/KEST/DATA"), (std::vector<std::string>{"NewFile.Dat", "OLD.DAT"}));
    EXPECT_EQ(content_of("dos/KEST/DATA/OLD.DAT"), "");
}

TEST_F(FileLayer, CreatedFilesAndDirectoriesTakeTheUmask) {
    // 027 takes write from the group and everything from others: 0666 becomes 0640 for the file
    // and 0777 becomes 0750 for the directory.
    mode_t previous_mask = umask(027);
    FileHandle handle = open_file("C:\\NEW.DAT", OPEN_CREATE);
    close_file(handle);
    make_directory("C:\\NEWDIR");
    // The mask belongs to the whole process, so it is put back before the ASSERT lines, which may
    // leave the test early.
    umask(previous_mask);
    struct stat file_info;
    struct stat dir_info;
    ASSERT_EQ(stat((root + "/dos/NEW.DAT").c_str(), &file_info), 0);
    ASSERT_EQ(stat((root + "/dos/NEWDIR").c_str(), &dir_info), 0);
    // Masking with 07777 drops the file type bits and leaves the permissions.
    EXPECT_EQ(file_info.st_mode & 07777, 0640u);
    EXPECT_EQ(dir_info.st_mode & 07777, 0750u);
}

TEST_F(FileLayer, AnUnmappedDriveHoldsNothingAndCannotBeSelected) {
    put("dos/KEST/DATA/MAIN.EXE", "main");
    DiskFree figures;
    EXPECT_EQ(file_exists("D:\\"), -1);
    EXPECT_EQ(open_file("D:\\NEW.DAT", OPEN_CREATE), -1);
    EXPECT_EQ(make_directory("D:\\KEST"), -1);
    EXPECT_EQ(change_directory("D:\\"), -1);
    EXPECT_EQ(disk_free_space(4, &figures), -1);
    // 27 is one past Z, while 4 is a real letter, D, that has no directory mapped to it.
    EXPECT_EQ(disk_free_space(27, &figures), -1);
    EXPECT_EQ(disk_free_space(3, &figures), 0);
    // The current directory of C: is used by "C:" paths whatever drive is current.
    ASSERT_EQ(change_directory("C:\\KEST"), 0);
    // An unmapped drive, 0 and a number out of range: none of them may disturb the current
    // directory of C, which the read below depends on.
    select_drive(4);
    select_drive(0);
    select_drive(200);
    EXPECT_EQ(read_through_layer("C:DATA\\MAIN.EXE"), "main");
}

TEST_F(FileLayer, SelectingADriveMakesItCurrentForFreeSpace) {
    std::filesystem::create_directories(root + "/e");
    map_drive('E', "e");
    // Each drive gets its own budget, so the free space reported for drive 0, the current one,
    // tells which drive is selected.
    ASSERT_EQ(start_with_faults("space:*/dos/*:100000,space:*/e/*:50000"), 0);
    DiskFree figures;
    auto free_bytes = [&] {
        EXPECT_EQ(disk_free_space(0, &figures), 0);
        return uint64_t{figures.free_clusters} * figures.sectors_per_cluster * figures.bytes_per_sector;
    };
    select_drive(3);
    EXPECT_EQ(free_bytes(), 100000u);
    select_drive(5);
    EXPECT_EQ(free_bytes(), 50000u);
    select_drive(4);  // not mapped: E stays current
    EXPECT_EQ(free_bytes(), 50000u);
    EXPECT_EQ(change_directory("C:\\"), 0);  // changes C's directory, not the drive
    EXPECT_EQ(free_bytes(), 50000u);
}

TEST_F(FileLayer, ChangeDirectoryMovesTheProcessAndTheDrive) {
    put("dos/KEST/DATA/MAIN.EXE", "main");
    EXPECT_EQ(change_directory("C:\\kest"), 0);
    EXPECT_EQ(std::filesystem::current_path(), root + "/dos/KEST");
    EXPECT_EQ(read_through_layer("C:DATA\\MAIN.EXE"), "main");
    EXPECT_EQ(read_through_layer("DATA/MAIN.EXE"), "main");  // host paths follow the process
    // "C:" is now the directory KEST, and a directory cannot be read as a file.
    EXPECT_EQ(read_through_layer("C:"), "<missing>");
    EXPECT_EQ(change_directory("C:DATA"), 0);
    EXPECT_EQ(read_through_layer("C:MAIN.EXE"), "main");
    // Starts in C:\KEST\DATA, climbs two levels to the drive's root and comes down again.
    EXPECT_EQ(read_through_layer("C:..\\..\\KEST\\DATA\\MAIN.EXE"), "main");
    EXPECT_EQ(change_directory("C:\\KEST\\DATA\\MAIN.EXE"), -1);
    EXPECT_EQ(change_directory("C:\\NOWHERE"), -1);
    // Neither failed change, to a file or to a missing directory, may move the process.
    EXPECT_EQ(std::filesystem::current_path(), root + "/dos/KEST/DATA");
    // A host path on the drive moves the drive's directory too.
    EXPECT_EQ(change_directory((root + "/DOS").c_str()), 0);
    // Resolves only if C's current directory is now its root; from KEST\DATA the path would not
    // exist.
    EXPECT_EQ(read_through_layer("C:KEST\\DATA\\MAIN.EXE"), "main");
}

TEST_F(FileLayer, StartingAgainResetsHandlesAndDirectories) {
    put("dos/KEST/DATA/MAIN.EXE", "main");
    FileHandle handle = open_file("C:\\KEST\\DATA\\MAIN.EXE", OPEN_EXISTING);
    ASSERT_GT(handle, 0);
    ASSERT_EQ(change_directory("C:\\KEST"), 0);
    ASSERT_EQ(host_files_start(), 0);
    // Handles from before the start must be refused, not reach whatever is opened later.
    EXPECT_EQ(file_length(handle), -1);
    EXPECT_EQ(close_file(handle), -1);
    // The drive stood in \KEST, where this path would mean KEST\KEST; finding the file shows that
    // C is back at its root.
    EXPECT_EQ(read_through_layer("C:KEST\\DATA\\MAIN.EXE"), "main");
}

TEST_F(FileLayer, NestedDrivesStartOnTheDeepestOne) {
    put("dos/KEST/DATA/MAIN.EXE", "main");
    map_drive('D', "dos/KEST");
    // This directory lies on both C, mapped to "dos", and D, mapped to "dos/KEST". It has to be
    // set before the start, which picks the current drive from it.
    std::filesystem::current_path(root + "/dos/KEST/DATA");
    ASSERT_EQ(start_with_faults("space:" + root + "/dos/KEST:7000,space:*:9000"), 0);
    DiskFree figures;
    ASSERT_EQ(disk_free_space(0, &figures), 0);
    EXPECT_EQ(uint64_t{figures.free_clusters} * figures.sectors_per_cluster * figures.bytes_per_sector, 7000u);
    EXPECT_EQ(read_through_layer("D:\\DATA\\MAIN.EXE"), "main");
    EXPECT_EQ(read_through_layer("D:..\\..\\..\\DATA\\MAIN.EXE"), "main");  // never above D's root
}

TEST_F(FileLayer, RenameReplacesAndDeleteRemoves) {
    put("dos/KEST/NEW.TMP", "new");
    put("dos/KEST/MAIN.EXE", "old");
    FileHandle handle = open_file("C:\\KEST\\NEW.TMP", OPEN_EXISTING);
    EXPECT_EQ(flush_file(handle), 0);
    close_file(handle);
    // Flushing works on an open handle, even one opened to read an existing file, but fails once
    // it is closed.
    EXPECT_EQ(flush_file(handle), -1);
    // "main.exe" resolves to the existing MAIN.EXE, so one file remains, with the old spelling and
    // the new content.
    EXPECT_EQ(rename_file("C:\\kest\\new.tmp", "C:\\KEST\\main.exe"), 0);
    EXPECT_EQ(names_in(root + "/dos/KEST"), std::vector<std::string>{"MAIN.EXE"});
    EXPECT_EQ(content_of("dos/KEST/MAIN.EXE"), "new");
    // The source has already moved away. The rename must fail and leave the target in place, as
    // the delete after it still finds the file.
    EXPECT_EQ(rename_file("C:\\KEST\\NEW.TMP", "C:\\KEST\\MAIN.EXE"), -1);
    EXPECT_EQ(delete_file("C:\\KEST\\Main.Exe"), 0);
    EXPECT_EQ(delete_file("C:\\KEST\\MAIN.EXE"), -1);
    EXPECT_TRUE(names_in(root + "/dos/KEST").empty());
}

TEST_F(FileLayer, FreeSpaceOfARealVolumeStaysBelowItsFreeBytes) {
    struct statvfs volume;
    ASSERT_EQ(statvfs(root.c_str(), &volume), 0);
    // f_bavail counts the blocks open to ordinary users in units of f_frsize; widening first keeps
    // the product in 64 bits.
    uint64_t before = uint64_t{volume.f_bavail} * volume.f_frsize;
    DiskFree by_drive;
    DiskFree by_path;
    ASSERT_EQ(disk_free_space(3, &by_drive), 0);
    ASSERT_EQ(path_free_space(root.c_str(), &by_path), 0);
    EXPECT_EQ(path_free_space((root + "/nowhere").c_str(), &by_path), -1);
    // Other processes may use or free space while the test runs, so the volume is measured on both
    // sides of the queries: the larger figure bounds the report from above and the smaller from
    // below.
    ASSERT_EQ(statvfs(root.c_str(), &volume), 0);
    uint64_t after = uint64_t{volume.f_bavail} * volume.f_frsize;
    uint64_t reported = uint64_t{by_drive.free_clusters} * by_drive.sectors_per_cluster *
                        by_drive.bytes_per_sector;
    EXPECT_LE(reported, std::max(before, after));
    // However large the volume, the product of the three figures must fit in 32 bits.
    EXPECT_LE(reported, 0xFFFFFFFFull);
    uint64_t expected = std::min<uint64_t>(std::min(before, after), 4294967292ull);
    // Allows the report to fall 1% short, since free space is given in whole clusters. With
    // 1000000 bytes expected, 990000 is the least accepted.
    EXPECT_GE(reported, expected - expected / 100);
}

}  // namespace
