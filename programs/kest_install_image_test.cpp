// SPDX-License-Identifier: GPL-2.0-or-later
// kest-install and kest-restore with the data disk as an image or an archive,
// as a user keeps it: the demo disk on FAT16 and FAT32 volumes, part of it on
// a floppy, on CD images (ISO 9660, Joliet, a cue sheet and its bin), in zips,
// and as a floppy image inside an archive. Every form installs the same tree,
// restore script and trace as the directory; a damaged image is refused in one
// line before anything is written; kest-restore undoes it all.
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "host/disk_image/test_images.h"
#include "testing/program_run.h"
#include "tools/mkdemo/demo_world.h"

namespace {

namespace fs = std::filesystem;
using namespace test_images;
using Strings = std::vector<std::string>;

std::map<std::string, Bytes> tree_of(const fs::path& root) {
    std::map<std::string, Bytes> tree;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        const std::string name = fs::relative(e.path(), root).string();
        tree[name + (e.is_directory() ? "/" : "")] = e.is_directory() ? Bytes{} : read_bytes(e.path());
    }
    return tree;
}

struct Outcome {
    int status;
    std::string err;
};

class FromImage : public testing::Test {
protected:
    static inline fs::path dir, world, pristine;

    // One demo world and its images for every test here: they are only read.
    static void SetUpTestSuite() {
        dir = fs::path(testing::TempDir()) / ("kest_from_image_" + std::to_string(getpid()));
        fs::remove_all(dir);
        world = dir / "world";
        pristine = dir / "pristine";
        fs::create_directories(dir / "home");
        fs::create_directories(dir / "media");
        ASSERT_EQ(make_demo_world(world.c_str()), 0);
        fs::copy(world / "c", pristine, fs::copy_options::recursive);
        const fs::path disk = world / "disk";
        const std::vector<fs::path> both = {disk / "data", disk / "datadisk"};
        ASSERT_TRUE(make_fat(dir / "disk.img", 16384, "", both));
        ASSERT_TRUE(make_fat(dir / "fat32.img", 40960, "-F 32 -s 1", both));
        // Plain ISO 9660 names, with the hyphens of the disk's names kept
        // (strict ISO 9660 would write HSPR_0_D.TAB, as a CD without Joliet shows it).
        ASSERT_TRUE(make_iso(dir / "disk.iso", disk, "-relaxed-filenames"));
        ASSERT_TRUE(make_iso(dir / "joliet.iso", disk, "-J -R"));
        ASSERT_TRUE(make_bin_and_cue(dir / "disk.iso", dir / "KEST.BIN", dir / "kest.cue", "kest.bin"));
        ASSERT_TRUE(make_zip(dir / "disk.zip", disk, false));
        fs::create_directories(dir / "compilation" / "KESTRAVOL");
        fs::copy(disk, dir / "compilation" / "KESTRAVOL", fs::copy_options::recursive);
        ASSERT_TRUE(make_zip(dir / "compilation.zip", dir / "compilation", true));
        fs::copy_file(dir / "disk.img", dir / "KEST.IMA");
        ASSERT_TRUE(shell("cd " + quoted(dir) + " && zip -q -9 disk.imz KEST.IMA"));
        fs::create_directories(dir / "cd");
        fs::copy_file(dir / "disk.img", dir / "cd" / "KEST.IMG");
        ASSERT_TRUE(make_iso(dir / "floppy-on-cd.iso", dir / "cd", ""));
        // Part of the disk, on a floppy and in a directory alike.
        fs::create_directories(dir / "part");
        fs::copy(disk / "data", dir / "part" / "data", fs::copy_options::recursive);
        fs::create_directories(dir / "part" / "datadisk");
        for (const char* name : {"RECONFIG.EXE", "MAIN.EXE", "mmulti.dat", "MMULTOUT.DAT"})
            fs::copy_file(disk / "datadisk" / name, dir / "part" / "datadisk" / name);
        ASSERT_TRUE(make_fat(dir / "part.img", 1440, "", {dir / "part" / "data", dir / "part" / "datadisk"}));
    }
    static void TearDownTestSuite() { fs::remove_all(dir); }

    // A fresh game and a fresh record, at the same paths every time.
    void SetUp() override {
        fs::remove_all(world / "c");
        fs::copy(pristine, world / "c", fs::copy_options::recursive);
        fs::remove_all(dir / "state");
        fs::remove(dir / "trace");
    }

    Outcome run(const char* program, const Strings& args, const Strings& settings, const fs::path& cwd) {
        Strings env = {"PATH=/usr/bin:/bin",
                       "HOME=" + (dir / "home").string(),
                       "USER=kest-test",
                       "KEST_MEDIA_ROOTS=" + (dir / "media").string(),
                       "XDG_STATE_HOME=" + (dir / "state").string(),
                       "KEST_DRIVE_C=" + (world / "c").string()};
        for (const char* keep : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"})
            if (const char* v = std::getenv(keep)) env.push_back(std::string(keep) + "=" + v);
        env.insert(env.end(), settings.begin(), settings.end());
        Strings argv = {program};
        argv.insert(argv.end(), args.begin(), args.end());
        const int status = run_program({argv, env, cwd, {}, dir / "err"});
        return {status, file_text(dir / "err")};
    }

    // A batch installation with the disk named by KEST_DISK, or as the
    // argument (empty: started in `cwd`).
    Outcome install(const fs::path& disk, const fs::path& cwd, bool as_argument = false) {
        Strings settings = {"KEST_HOST=batch", "KEST_TRACE=" + (dir / "trace").string()};
        if (!disk.empty() && !as_argument) settings.push_back("KEST_DISK=" + disk.string());
        return run(KEST_INSTALL_BIN, as_argument ? Strings{disk.string()} : Strings{}, settings, cwd);
    }

    struct Result {
        int status;
        std::map<std::string, Bytes> game;
        std::string trace;
    };
    Result installed(const fs::path& disk, const fs::path& cwd, bool as_argument = false) {
        const Outcome o = install(disk, cwd, as_argument);
        return {o.status, tree_of(world / "c"), file_text(dir / "trace")};
    }
};

TEST_F(FromImage, EveryFormInstallsWhatTheDirectoryInstalls) {
    const Result from_directory = installed("", world / "disk");
    ASSERT_EQ(from_directory.status, 0);
    ASSERT_TRUE(from_directory.game.contains("KEST/restkes.bat"));
    for (const char* image : {"disk.img", "fat32.img", "disk.iso", "joliet.iso", "kest.cue", "KEST.BIN",
                              "disk.zip", "compilation.zip", "disk.imz", "floppy-on-cd.iso"}) {
        SetUp();
        const Result from_image = installed(dir / image, dir / "home");
        EXPECT_EQ(from_image.status, 0) << image << ": " << file_text(dir / "err");
        EXPECT_TRUE(from_image.game == from_directory.game) << image;
        EXPECT_EQ(from_image.trace, from_directory.trace) << image;
    }
    // Named on the command line, relative to where it is started.
    SetUp();
    const Result from_argument = installed("disk.iso", dir, true);
    EXPECT_EQ(from_argument.status, 0) << file_text(dir / "err");
    EXPECT_TRUE(from_argument.game == from_directory.game);
    EXPECT_EQ(from_argument.trace, from_directory.trace);
    // Part of the disk on a floppy: the same files missing, the same report.
    SetUp();
    const Result from_part = installed("", dir / "part");
    EXPECT_EQ(from_part.status, 1);
    SetUp();
    const Result from_floppy = installed(dir / "part.img", dir / "home");
    EXPECT_EQ(from_floppy.status, 1);
    EXPECT_TRUE(from_floppy.game == from_part.game);
    // Only the last line differs: the installer ends where it started, a directory or the image.
    const std::string end_in_part = "end complete 0 cwd " + (dir / "part").string() + "\n";
    const std::string end_in_image = "end complete 0 cwd " + (dir / "part.img").string() + "\n";
    ASSERT_TRUE(from_part.trace.ends_with(end_in_part)) << from_part.trace.substr(from_part.trace.size() - 80);
    ASSERT_TRUE(from_floppy.trace.ends_with(end_in_image));
    EXPECT_EQ(from_floppy.trace.substr(0, from_floppy.trace.size() - end_in_image.size()),
              from_part.trace.substr(0, from_part.trace.size() - end_in_part.size()));
}

TEST_F(FromImage, TheScreensInstallFromAnImageToo) {
    const Result from_directory = installed("", world / "disk");
    ASSERT_EQ(from_directory.status, 0);
    SetUp();
    std::ofstream(dir / "script") << "key ENTER\nuntil STATE_PATH_ENTRY\nwait 1\nkey ENTER\nuntil STATE_FINISHED\n"
                                     "key ESC\n";
    const Outcome o = run(KEST_INSTALL_BIN, {},
                          {"KEST_HOST=headless", "KEST_SCRIPT=" + (dir / "script").string(),
                           "KEST_DISK=" + (dir / "disk.iso").string(), "KEST_TRACE=" + (dir / "trace").string()},
                          dir / "home");
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_TRUE(
        file_text(dir / "trace").ends_with("end complete 1 cwd " + (world / "c" / "KEST").string() + "\n"));
    EXPECT_TRUE(tree_of(world / "c") == from_directory.game);
}

TEST_F(FromImage, ADamagedImageIsRefusedInOneLineBeforeAnythingIsWritten) {
    const Bytes floppy = read_bytes(dir / "part.img");
    Bytes looping = floppy;
    looping[512 + 2 * 3 / 2 + 3] = 0x02;  // cluster 4 leads back to cluster 2 (the first file's first)
    looping[512 + 2 * 3 / 2 + 4] = 0x00;
    const Bytes zip = read_bytes(dir / "disk.zip");
    Bytes broken_zip = zip;
    for (size_t i = zip.size() / 3; i < zip.size() / 3 + 64; ++i) broken_zip[i] ^= 0xA5;
    const Bytes iso = read_bytes(dir / "disk.iso");
    const std::string cue = "FILE \"lost.bin\" BINARY\n  TRACK 01 MODE1/2352\n    INDEX 01 00:00:00\n";
    const std::map<std::string, Bytes> damaged = {
        {"notes.txt", {'n', 'o', 't', 'e', 's', '\n'}},
        {"loop.img", looping},
        {"cut.img", Bytes(floppy.begin(), floppy.begin() + 716800)},
        {"broken.zip", broken_zip},
        {"cut.iso", Bytes(iso.begin(), iso.begin() + 81920)},
        {"lost.cue", Bytes(cue.begin(), cue.end())},
    };
    const fs::path bad = dir / "bad";
    fs::create_directories(bad);
    for (const auto& [name, bytes] : damaged) write_bytes(bad / name, bytes);
    const auto before = tree_of(world / "c");
    for (const auto& [name, bytes] : damaged) {
        const Outcome o = install(bad / name, dir / "home");
        EXPECT_EQ(o.status, 2) << name;
        EXPECT_EQ(o.err.rfind("kest-install: KEST_DISK=" + (bad / name).string() + ": ", 0), 0u)
            << name << ": " << o.err;
        EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << name << ": " << o.err;
        EXPECT_TRUE(tree_of(world / "c") == before) << name;
        EXPECT_FALSE(fs::exists(dir / "state" / "kest-install")) << name;
        EXPECT_EQ(file_text(dir / "trace"), "") << name;
    }
    // As the argument, the line names the file as it was given.
    const Outcome o = install(bad / "loop.img", dir / "home", true);
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.err, "kest-install: " + (bad / "loop.img").string() +
                         ": the cluster chain of data/mtit.dat loops or crosses another chain\n");
    // An image that holds no data disk is refused as a directory that holds none.
    fs::create_directories(dir / "empty" / "DOCS");
    ASSERT_TRUE(make_zip(dir / "nodisk.zip", dir / "empty", false));
    const Outcome none = install(dir / "nodisk.zip", dir / "home", true);
    EXPECT_EQ(none.status, 2);
    EXPECT_EQ(none.err,
              "kest-install: " + (dir / "nodisk.zip").string() +
                  ": no data disk in this zip archive (it holds neither data/ nor datadisk/, at its root "
                  "or in a folder below it)\n");
    EXPECT_TRUE(tree_of(world / "c") == before);
}

// The floppy images of the DOSBox configuration's imgmount A and B lines are
// candidates like the directories under the mount points.
TEST_F(FromImage, AFloppyImageMountedInTheDosboxConfigurationIsFound) {
    const fs::path conf = dir / "home" / ".dosbox" / "dosbox-staging.conf";
    fs::create_directories(conf.parent_path());
    std::ofstream(conf) << "[autoexec]\nimgmount a /nowhere.img -t floppy\nimgmount a ~/../part.img -t floppy\n"
                           "imgmount -u a\nimgmount b ~/../disk.img -t floppy\n";
    const Result found = installed("", dir / "home");
    EXPECT_EQ(found.status, 0) << file_text(dir / "err");
    EXPECT_EQ(
        file_text(dir / "err").substr(0, file_text(dir / "err").find('\n') + 1),
        "kest-install: data disk found in " + (dir / "disk.img").string() + " (the floppy image of " +
            conf.string() +
            ", line 5; to choose another, give its directory as the argument or set KEST_DISK=/path/to/disk)\n");
    EXPECT_TRUE(fs::exists(world / "c" / "KEST" / "restkes.bat"));

    // With a data disk under the mount points as well: two, both named, neither taken.
    SetUp();
    fs::create_directories(dir / "media" / "cdrom");
    fs::copy(world / "disk", dir / "media" / "cdrom", fs::copy_options::recursive);
    const Outcome two = install("", dir / "home");
    fs::remove_all(dir / "media" / "cdrom");
    fs::remove_all(dir / "home" / ".dosbox");
    EXPECT_EQ(two.status, 255);
    EXPECT_NE(two.err.find("2 data disks found (" + (dir / "media" / "cdrom").string() + " and " +
                           (dir / "disk.img").string() + ")"),
              std::string::npos)
        << two.err;
}

// A record without checksums (the first form) sends kest-restore to the data
// disk, which it finds as the installer does: here the floppy image that the
// DOSBox configuration mounts, with nothing naming it and nothing mounted.
TEST_F(FromImage, KestRestoreFindsTheFloppyImageOfTheDosboxConfiguration) {
    ASSERT_EQ(install(dir / "disk.img", dir / "home").status, 0);
    fs::path record;
    for (const auto& e : fs::recursive_directory_iterator(dir / "state"))
        if (e.is_regular_file() && e.path().filename().string().ends_with(".record")) record = e.path();
    ASSERT_FALSE(record.empty());
    std::string text = std::regex_replace(file_text(record), std::regex("(installed|saved) [^\n]*\n"), "");
    text.replace(0, std::string("kest-install record 2").size(), "kest-install record 1");
    std::ofstream(record, std::ios::binary) << text;

    const Outcome without = run(KEST_RESTORE_BIN, {"--remove-added"}, {}, dir / "home");
    EXPECT_EQ(without.status, 1) << without.err;
    EXPECT_TRUE(fs::exists(world / "c" / "KEST" / "DATA" / "MISS39.DAT"));

    const fs::path conf = dir / "home" / ".dosbox" / "dosbox-staging.conf";
    fs::create_directories(conf.parent_path());
    std::ofstream(conf) << "[autoexec]\nimgmount b ~/../disk.img -t floppy\n";
    const Outcome found = run(KEST_RESTORE_BIN, {"--remove-added"}, {}, dir / "home");
    fs::remove_all(conf.parent_path());
    EXPECT_EQ(found.status, 0) << found.err;
    EXPECT_TRUE(tree_of(world / "c") == tree_of(pristine)) << found.err;
}

TEST_F(FromImage, KestRestoreTakesTheImageToRemoveWhatItAdded) {
    for (const char* image : {"disk.img", "disk.zip"}) {
        SetUp();
        ASSERT_EQ(install(dir / image, dir / "home").status, 0) << image;
        const Outcome o = run(KEST_RESTORE_BIN, {"--remove-added"}, {"KEST_DISK=" + (dir / image).string()},
                              dir / "home");
        EXPECT_EQ(o.status, 0) << image << ": " << o.err;
        EXPECT_TRUE(tree_of(world / "c") == tree_of(pristine)) << image << ": " << o.err;
    }
    const Outcome refused = run(KEST_RESTORE_BIN, {"--remove-added"},
                                {"KEST_DISK=" + (dir / "KEST.BIN").string() + "x"}, dir / "home");
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.err,
              "kest-restore: KEST_DISK=" + (dir / "KEST.BIN").string() + "x: No such file or directory\n");
    write_bytes(dir / "junk.img", {1, 2, 3});
    const Outcome junk = run(KEST_RESTORE_BIN, {"--remove-added"}, {"KEST_DISK=" + (dir / "junk.img").string()},
                             dir / "home");
    EXPECT_EQ(junk.status, 2);
    EXPECT_EQ(junk.err,
              "kest-restore: KEST_DISK=" + (dir / "junk.img").string() +
                  ": not a disk image or archive (no FAT boot sector, ISO 9660 volume, zip archive or cue "
                  "sheet)\n");
}

}  // namespace
