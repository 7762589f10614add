// SPDX-License-Identifier: GPL-2.0-or-later
// The data disk looked for under mount points given as a list of roots.
#include "host/data_disk_search.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

// Runs the search for data disks against small trees built under the test directory, so that no
// result depends on what the machine has mounted. A test lays out its places with disk() or by
// hand, then compares whole answers: the ordered list from found(), or the words of
// data_disk_lack(). The tree is emptied before a test and removed after it, so tests can reuse
// directory names. The last test needs no tree: it changes USER in the process's environment and
// puts it back.
class DataDiskLookup : public testing::Test {
protected:
    fs::path root;
    void SetUp() override {
        // The process id keeps two runs at the same time from removing each other's tree.
        root = fs::path(testing::TempDir()) / ("kest_data_disk_" + std::to_string(getpid()));
        // A run that was killed leaves its tree behind, and its process id may come round again;
        // old disks in it would turn up as extra candidates.
        fs::remove_all(root);
    }
    void TearDown() override { fs::remove_all(root); }
    // A data disk: both directories and the installer's four screen files.
    std::string disk(const std::string& below, const char* data = "data", const char* datadisk = "datadisk") {
        fs::create_directories(root / below / data);
        fs::create_directories(root / below / datadisk);
        // MPOINTER.DAT is in capitals, so a lookup that minded case would refuse each disk built
        // here.
        for (const char* name : {"mpalette.dat", "MPOINTER.DAT", "mpointer.tab", "mtit.dat"})
            std::ofstream(root / below / data / name) << "x";
        return (root / below).string();
    }
    Strings found(const Strings& roots) {
        Strings full;
        for (const std::string& r : roots) full.push_back((root / r).string());
        return data_disk_candidates(full);
    }
};

TEST_F(DataDiskLookup, DirectlyUnderARootAndOneLevelBelowInAnyCase) {
    const std::string direct = disk("mnt/cdrom");
    const std::string below = disk("media/me/KESTRAVOL", "DATA", "DataDisk");
    disk("mnt/too/deep/disk");                       // two levels below: not looked at
    fs::create_directories(root / "mnt/half/data");  // one of the two only
    fs::create_directories(root / "mnt/files");
    std::ofstream(root / "mnt/files/data") << "a file";
    fs::create_directories(root / "mnt/files/datadisk");
    disk("mnt/short");  // a screen file missing
    fs::remove(root / "mnt/short/data/mtit.dat");
    // The order shows that the roots' order wins: mnt comes first although media sorts before it.
    // The root "nowhere" does not exist and adds nothing.
    EXPECT_EQ(found({"mnt", "media", "nowhere"}), (Strings{direct, below}));
    EXPECT_TRUE(holds_data_disk(below));
}

TEST_F(DataDiskLookup, WhatAPlaceLacksIsSaid) {
    const std::string whole = disk("whole");
    fs::create_directories(root / "game/DATA");  // a game's own folder
    fs::create_directories(root / "nothing");
    disk("short");
    fs::remove(root / "short/data/mpointer.tab");
    const struct {
        std::string dir;
        std::string lack;
    } cases[] = {
        {whole, ""},
        {(root / "game").string(), "no datadisk/"},
        {(root / "nothing").string(), "neither data/ nor datadisk/"},
        {(root / "short").string(), "no data/mpointer.tab"},
    };
    for (const auto& c : cases) EXPECT_EQ(data_disk_lack(c.dir), c.lack) << c.dir;
    // This has to follow the loop, whose first case expects the same disk to lack nothing.
    fs::remove(root / "whole/data/mtit.dat");
    fs::create_directory(root / "whole/data/MTIT.DAT");  // a directory is no file
    EXPECT_EQ(data_disk_lack(whole), "no data/mtit.dat");
}

// /media/$USER lies under /media too: the same place found twice is one.
TEST_F(DataDiskLookup, APlaceReachedFromTwoRootsOrBySymlinkIsOneCandidate) {
    const std::string mounted = disk("media/me/KEST");
    fs::create_directories(root / "mnt");
    fs::create_directory_symlink(root / "media/me/KEST", root / "mnt/kest");
    // The disk is met three times: directly under media/me, one level below media, and through the
    // link in mnt. The path kept is the one from the first root.
    EXPECT_EQ(found({"media/me", "media", "mnt"}), Strings{mounted});
}

TEST_F(DataDiskLookup, TheUsualRootsNameTheUser) {
    const char* user = std::getenv("USER");
    // A copy, since setenv may invalidate the text getenv pointed to; afterwards the pointer is
    // only compared with nullptr.
    const std::string saved = user != nullptr ? user : "";
    setenv("USER", "ann", 1);
    // EXPECT rather than ASSERT matters here: a mismatch goes on to the lines that restore USER.
    EXPECT_EQ(media_roots(), (Strings{"/media/ann", "/run/media/ann", "/media", "/mnt"}));
    if (user != nullptr) setenv("USER", saved.c_str(), 1);
    else unsetenv("USER");
}

}  // namespace
