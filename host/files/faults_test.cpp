// SPDX-License-Identifier: GPL-2.0-or-later
// The fault plan: which operations fail, when, and how much space is left.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "files/file_services.h"
#include "host/files/settings.h"
#include "host/files/fixture.h"

namespace {

using FaultPlan = FilesFixture;

// Runs the file layer through its public calls under fault plans and checks what a caller sees:
// results, critical errors, the bytes on disk and the line printed for a refused plan. A test
// usually puts files in place, starts the layer with a plan, then makes its calls; the recording
// handler, where used, is installed after the start. CountCase pairs a plan with the answers to
// repeated calls, and the length of `results` sets how many calls are made.
struct CountCase {
    const char* plan;
    std::vector<int32_t> results;  // of file_exists on C:\KEST\MAP01.DAT, call after call
};

// The "open" row shows that an existence check is not counted as an open, and the lower-case row
// that patterns ignore case. In the last row the MAP02 rule does not match, so the second rule
// sees each call and lets only the first pass.
const CountCase COUNT_CASES[] = {
    {"stat:*MAP01*:ENOENT", {-1, -1, -1, -1}},
    {"stat:*MAP01*:ENOENT:2", {0, -1, 0, 0}},
    {"stat:*MAP01*:ENOENT:3+", {0, 0, -1, -1}},
    {"stat:*map01.DAT:EACCES:1+", {-1, -1, -1, -1}},
    {"stat:*MAP02*:ENOENT", {0, 0, 0, 0}},
    {"open:*MAP01*:ENOENT", {0, 0, 0, 0}},
    // The first rule that matches applies, even on the calls it lets pass.
    {"stat:*MAP01*:ENOENT:2,stat:*:EACCES", {0, -1, 0, 0}},
    {"stat:*MAP02*:ENOENT,stat:*:EACCES:2+", {0, -1, -1, -1}},
};

TEST_F(FaultPlan, RulesCountTheirOwnMatches) {
    put("dos/KEST/MAP01.DAT", "map");
    put("dos/KEST/MAP02.DAT", "map");
    for (const CountCase& c : COUNT_CASES) {
        // Each row starts the layer again, so no count carries over from the row before.
        ASSERT_EQ(start_with_faults(c.plan), 0) << c.plan;
        std::vector<int32_t> results;
        for (size_t i = 0; i < c.results.size(); ++i) results.push_back(file_exists("C:\\KEST\\MAP01.DAT"));
        EXPECT_EQ(results, c.results) << c.plan;
    }
}

TEST_F(FaultPlan, CountsAreNewAfterEveryStart) {
    put("dos/KEST/MAP01.DAT", "map");
    // A count kept across starts would make the second round's calls matches 3 and 4, and both
    // would pass.
    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(start_with_faults("stat:*:ENOENT:2"), 0);
        EXPECT_EQ(file_exists("C:\\KEST\\MAP01.DAT"), 0);
        EXPECT_EQ(file_exists("C:\\KEST\\MAP01.DAT"), -1);
    }
}

TEST_F(FaultPlan, PatternsSeeTheNormalisedHostPath) {
    put("dos/KEST/DATA/MAIN.EXE", "main");
    // Exact patterns: no wildcard could hide a doubled '/' or a trailing blank.
    const struct {
        std::string pattern;
        const char* path;
    } cases[] = {
        {root + "/dos/KEST/DATA/MAIN.EXE", "C:/KEST/DATA//MAIN.EXE"},
        {root + "/dos/KEST/DATA/MAIN.EXE", "c:\\kest\\data\\main.exe  "},
        {root + "/DOS/kest/data/main.exe", "C:\\KEST\\DATA\\MAIN.EXE"},
        {root + "/dos/KEST/NOPE/x y", "C:\\kest\\NOPE\\x y "},
        {root + "/run/datadisk/A.DAT", "datadisk//A.DAT"},
        {root + "/dos/KEST/DATA", "C:\\KEST\\DATA\\..\\DATA\\"},
    };
    // A missing file and a failed check both give -1, so the result cannot show whether the
    // pattern matched. EIO raises a critical error, and exactly one recorded call shows that it
    // did. This also lets the cases name files that do not exist.
    for (const auto& c : cases) {
        ASSERT_EQ(start_with_faults("stat:" + c.pattern + ":EIO"), 0);
        install_recording_handler();
        file_exists(c.path);
        EXPECT_EQ(critical_calls.size(), 1u) << c.pattern << " for " << c.path;
    }
}

TEST_F(FaultPlan, HandleOperationsMatchThePathOpened) {
    put("dos/KEST/MAIN.EXE", "main");
    ASSERT_EQ(start_with_faults("read:*/KEST/MAIN.EXE:EIO"), 0);
    install_recording_handler();
    // An empty text, not "<missing>", shows that the open went through and only the read failed.
    // The read is given a handle, so the rule can match only through the path kept from the open.
    EXPECT_EQ(read_through_layer("c:\\kest\\main.exe"), "");
    ASSERT_EQ(critical_calls.size(), 1u);
    EXPECT_EQ(critical_calls[0].error_code, CRITICAL_READ_FAULT);
}

TEST_F(FaultPlan, SpaceRuleShortensWritesOnceSpent) {
    std::filesystem::create_directories(root + "/dos/KEST");
    ASSERT_EQ(start_with_faults("space:*/KEST/*:10000"), 0);
    install_recording_handler();
    std::string chunk(32000, 'k');
    FileHandle handle = open_file("C:\\KEST\\MAIN.EXE", OPEN_CREATE);
    ASSERT_GT(handle, 0);
    int32_t written = write_file(handle, chunk.data(), 32000);
    EXPECT_LT(written, 32000);
    EXPECT_EQ(written, 10000);
    EXPECT_EQ(write_file(handle, chunk.data(), 100), 0);
    close_file(handle);
    EXPECT_EQ(content_of("dos/KEST/MAIN.EXE").size(), 10000u);
    EXPECT_TRUE(critical_calls.empty());
}

TEST_F(FaultPlan, FreeSpaceReportsWhatIsLeftOfTheBudget) {
    std::filesystem::create_directories(root + "/dos/KEST");
    std::filesystem::create_directories(root + "/other");
    map_drive('D', "other");
    // The rule for D comes first on purpose: it is also the one that answers for directories no
    // rule covers.
    ASSERT_EQ(start_with_faults("space:*/other/*:5000,space:*/dos/*:30000"), 0);
    auto free_bytes = [](uint16_t drive) -> int64_t {
        DiskFree figures;
        if (disk_free_space(drive, &figures) != 0) return -1;
        // The first factor is widened so that the whole product is computed in 64 bits.
        return int64_t{figures.free_clusters} * figures.sectors_per_cluster * figures.bytes_per_sector;
    };
    auto path_bytes = [](const char* path) -> int64_t {
        DiskFree figures;
        if (path_free_space(path, &figures) != 0) return -1;
        return int64_t{figures.free_clusters} * figures.sectors_per_cluster * figures.bytes_per_sector;
    };
    // Drives are numbered from 1 for A, so 3 is C and 4 is D.
    EXPECT_EQ(free_bytes(3), 30000);
    EXPECT_EQ(free_bytes(4), 5000);
    FileHandle handle = open_file("C:\\KEST\\MAIN.EXE", OPEN_CREATE);
    EXPECT_EQ(write_file(handle, std::string(12000, 'x').data(), 12000), 12000);
    close_file(handle);
    // 30000 less the 12000 written. Asking for free space does not use up the budget, so the path
    // queries below give the same figure.
    EXPECT_EQ(free_bytes(3), 18000);
    EXPECT_EQ(path_bytes("C:\\KEST"), 18000);
    EXPECT_EQ(path_bytes("C:\\KEST\\MAIN.EXE"), 18000);
    EXPECT_EQ(path_bytes((root + "/other").c_str()), 5000);
    EXPECT_EQ(path_bytes(root.c_str()), 5000);  // covered by no rule: the first one's
    EXPECT_EQ(free_bytes(4), 5000);
    // Starting again restores the full 30000. If "*.EXE" did not cover its directory, the answer
    // for C would be the first rule's 5000.
    ASSERT_EQ(start_with_faults("space:*/other/*:5000,space:*/dos/*.EXE:30000"), 0);
    EXPECT_EQ(free_bytes(3), 30000);  // a rule for files in the directory covers it
}

TEST_F(FaultPlan, InjectedFullDiskWritesNothing) {
    ASSERT_EQ(start_with_faults("write:*:ENOSPC:2"), 0);
    install_recording_handler();
    FileHandle handle = open_file("C:\\OUT.DAT", OPEN_CREATE);
    EXPECT_EQ(write_file(handle, "abc", 3), 3);
    // ENOSPC from a failure rule refuses the whole write, where a space rule would grant the part
    // that fits. It maps to a full disk without a critical code, hence 0 and no handler call.
    EXPECT_EQ(write_file(handle, "def", 3), 0);
    EXPECT_EQ(write_file(handle, "ghi", 3), 3);
    close_file(handle);
    // Only the second write is lost, and the third carries on where the first ended.
    EXPECT_EQ(content_of("dos/OUT.DAT"), "abcghi");
    EXPECT_TRUE(critical_calls.empty());
}

TEST_F(FaultPlan, AMalformedPlanIsRefusedOnOneLine) {
    // clang-format off
    const char* malformed[] = {
        "bogus:*:EIO",      "read:*:EBADF",      "read:*",         "read::EIO",
        "read:*:EIO:0",     "read:*:EIO:x",      "read:*:EIO:2++", "space:*:ten",
        "space::100",       "space:*:",          "read:*:EIO,",    ",",
        "READ:*:EIO",       "read:*:eio",        "stat:*:EIO:-1",  "space:*:1:2x",
        // A line end in the setting stays out of the one line.
        "read:*:EIO:2\n",  "read:*:EIO\r\n",
    };
    // clang-format on
    for (const char* plan : malformed) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(start_with_faults(plan), 2) << plan;
        std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(said.find("kest-install: KEST_FAULTS"), 0u) << said;
        // The first line end found must be the last character, so the message is one line even
        // when the plan itself holds a line end.
        EXPECT_EQ(said.find('\n'), said.size() - 1) << said;
    }
}

TEST_F(FaultPlan, WellFormedPlansAreTaken) {
    // A budget of 0 is valid, unlike a count of 0, and means a volume that is full from the start.
    const char* plans[] = {
        "",
        "read:*:EIO",
        "stat:/a:b/*:ENOENT:2+",  // a ':' inside the pattern
        "write:*:ENOSPC:3,space:*:0,statfs:*:ENXIO:1",
        "remove:*:EACCES,rename:*:EROFS:4,flush:*:EIO,close:*:EIO,chdir:*:ENODEV,seek:*:EIO,mkdir:*:ENOMEDIUM",
    };
    for (const char* plan : plans) EXPECT_EQ(start_with_faults(plan), 0) << plan;
}

TEST_F(FaultPlan, AnEmptyDriveSettingIsRefused) {
    // Sets the variable to an empty text, which is not the same as unset. An empty plan is
    // accepted, but an empty drive setting stops the start with 2.
    setenv("KEST_DRIVE_D", "", 1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(host_files_start(), 2);
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(said.find("kest-install: KEST_DRIVE_D"), 0u) << said;
}

}  // namespace
