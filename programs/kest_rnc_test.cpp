// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "rnc/rnc.h"
#include "rnc/rnc_pack.h"
#include "tools/mkdemo/demo_world_fixture.h"

namespace {

using Bytes = std::vector<uint8_t>;
namespace fs = std::filesystem;

// Drives the real kest-rnc program through a shell and checks its exit status, its exact output
// and the files it leaves. Each test gets its own directory from SetUp, puts its inputs there with
// write, starts the program with run and compares the captured text or the resulting file. Damaged
// inputs are made by packing a sample in the test's own process and altering single bytes, so the
// test knows which part of the file is wrong.
struct Outcome {
    int status;
    std::string out;
    std::string err;
};

class KestRnc : public testing::Test {
protected:
    fs::path dir;

    void SetUp() override {
        // The process id keeps apart the runs of several build directories.
        dir = fs::path(testing::TempDir()) /
              ("kest_rnc_" + std::to_string(getpid()) + "_" +
               std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Clears what an earlier run under the same process id may have left, since several cases
        // depend on a file being absent.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    std::string path(const char* name) const { return (dir / name).string(); }

    void write(const char* name, const Bytes& data) const {
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before any program opens the file.
        std::ofstream(path(name), std::ios::binary)
            .write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    }
    Bytes read(const char* name) const {
        std::ifstream in(path(name), std::ios::binary);
        // Stream-buffer iterators take every byte, white space included. A file that cannot be
        // opened gives an empty result.
        return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::string text(const char* name) const {
        Bytes b = read(name);
        return std::string(b.begin(), b.end());
    }

    // Paths go into the shell command unquoted, so the test directory must contain no spaces or
    // shell characters. Each call overwrites the stdout and stderr files of the one before, which
    // is why their text is copied into the Outcome.
    Outcome run(const std::string& arguments) const {
        std::string command = std::string(KEST_RNC_BIN) + " " + arguments + " >" + path("stdout") + " 2>" +
                              path("stderr");
        int status =
            std::system(command.c_str());  // NOLINT(cert-env33-c): the shell gives the program its redirections
        // A shell that did not exit normally gives -1, which matches neither of the expected
        // statuses 0 and 1.
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, text("stdout"), text("stderr")};
    }
};

Bytes sample_text() {
    std::string s;
    // 7 and 1000 share no factor, so the numbers run through all of 0 to 999 before repeating: i =
    // 143 gives 1001 % 1000 = 1. The text is thus one block of 1000 lines three times over, 77670
    // bytes in all, and packs well.
    for (int i = 0; i < 3000; ++i) s += "line " + std::to_string(i * 7 % 1000) + " of the data disk\n";
    return Bytes(s.begin(), s.end());
}

std::string hex4(uint16_t v) {
    char buffer[8];
    // Pads to four capital digits, so 0x1F becomes 001F; with the closing null that takes five of
    // the eight bytes.
    std::snprintf(buffer, sizeof buffer, "%04X", v);
    return buffer;
}

TEST_F(KestRnc, PackDescribeAndUnpack) {
    Bytes data = sample_text();
    write("plain", data);
    Outcome packed = run("pack " + path("plain") + " " + path("packed"));
    ASSERT_EQ(packed.status, 0) << packed.err;
    EXPECT_EQ(packed.err, "");

    Bytes file = read("packed");
    RncHeader h{};
    // Asserted because the leeway expected below comes from this header.
    ASSERT_TRUE(read_rnc_header(file.data(), static_cast<uint32_t>(file.size()), &h));
    EXPECT_LT(file.size(), data.size() / 4);
    Outcome described = run("info " + path("packed"));
    EXPECT_EQ(described.status, 0);
    // Both check values are computed afresh here, not copied from the header. The packed size and
    // its check value leave the header out.
    EXPECT_EQ(described.out, "method 1\nunpacked " + std::to_string(data.size()) + "\npacked " +
                                 std::to_string(file.size() - RNC_HEADER_SIZE) + "\nleeway " +
                                 std::to_string(h.leeway) + "\nchunks 1\ncrc-unpacked " + hex4(rnc_crc(data)) +
                                 " ok\ncrc-packed " + hex4(rnc_crc(std::span(file).subspan(RNC_HEADER_SIZE))) +
                                 " ok\n");

    Outcome unpacked = run("unpack " + path("packed") + " " + path("again"));
    EXPECT_EQ(unpacked.status, 0) << unpacked.err;
    EXPECT_TRUE(read("again") == data);
}

TEST_F(KestRnc, InfoMarksCheckValuesThatDoNotHold) {
    Bytes file;
    ASSERT_EQ(pack_rnc(sample_text(), file), 0);
    // Flipping all eight bits guarantees a different byte, whatever value the packer stored.
    file[12] ^= 0xFF;  // the unpacked data's check value
    write("wrong_crc", file);
    Outcome described = run("info " + path("wrong_crc"));
    // A check value that does not hold is something info reports, not a failure, so the status
    // stays 0.
    EXPECT_EQ(described.status, 0);
    // The line must show the altered value stored in the file, high byte first: bytes 12 and 34 in
    // hex print as 1234.
    EXPECT_NE(described.out.find("\ncrc-unpacked " + hex4(static_cast<uint16_t>(file[12] << 8 | file[13])) +
                                 " bad\ncrc-packed "),
              std::string::npos)
        << described.out;
    // The search starts at crc-packed, so an ok on an earlier line cannot satisfy it. The packed
    // bytes were not touched, and their check value must still hold.
    EXPECT_NE(described.out.find(" ok\n", described.out.find("crc-packed")), std::string::npos);
}

TEST_F(KestRnc, FailuresExitOneWithOneLine) {
    Bytes packed;
    ASSERT_EQ(pack_rnc(sample_text(), packed), 0);
    Bytes wrong_crc = packed;
    wrong_crc[13] ^= 0x01;
    Bytes damaged = packed;
    damaged[RNC_HEADER_SIZE + 40] ^= 0x20;
    Bytes truncated(packed.begin(), packed.end() - 10);
    // The fixed seed makes the same noise in every run.
    std::mt19937 random(9);
    Bytes noise(600000);
    for (uint8_t& b : noise) b = static_cast<uint8_t>(random());
    write("text", sample_text());
    write("wrong_crc", wrong_crc);
    write("damaged", damaged);
    write("truncated", truncated);
    write("noise", noise);

    // All cases share one output name and none may create it, so a file left by one case would
    // also fail those after it.
    const std::string cases[] = {
        "unpack " + path("missing") + " " + path("out"),
        "info " + path("missing"),
        "pack " + path("missing") + " " + path("out"),
        "unpack " + path("text") + " " + path("out"),
        "info " + path("text"),
        "unpack " + path("wrong_crc") + " " + path("out"),
        "unpack " + path("damaged") + " " + path("out"),
        "unpack " + path("truncated") + " " + path("out"),
        "info " + path("truncated"),
        "pack " + path("noise") + " " + path("out"),
        "pack " + path("text") + " " + path("no_such_dir/out"),
        "frobnicate " + path("text"),
    };
    for (const std::string& arguments : cases) {
        SCOPED_TRACE(arguments);
        Outcome r = run(arguments);
        EXPECT_EQ(r.status, 1);
        // Searching backwards from position 0 can match only at the very start, which makes this a
        // prefix test.
        EXPECT_EQ(r.err.rfind("kest-rnc: ", 0), 0u) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_FALSE(fs::exists(path("out")));
    }
}

// A file that cannot be read or written: the line names it and gives the system's reason.
TEST_F(KestRnc, FilesThatCannotBeOpenedAreNamedWithTheReason) {
    write("text", sample_text());
    // One directory serves as both an unreadable input and an unwritable output.
    fs::create_directories(dir / "folder");
    const std::pair<std::string, std::string> cases[] = {
        {"info " + path("missing"), "cannot read " + path("missing") + ": No such file or directory"},
        {"unpack " + path("folder") + " " + path("out"), "cannot read " + path("folder") + ": Is a directory"},
        {"pack " + path("missing") + " " + path("out"),
         "cannot read " + path("missing") + ": No such file or directory"},
        {"pack " + path("text") + " " + path("no_such_dir/out"),
         "cannot write " + path("no_such_dir/out") + ": No such file or directory"},
        {"pack " + path("text") + " " + path("folder"), "cannot write " + path("folder") + ": Is a directory"},
    };
    for (const auto& [arguments, line] : cases) {
        const Outcome r = run(arguments);
        EXPECT_EQ(r.status, 1) << arguments;
        EXPECT_EQ(r.err, "kest-rnc: " + line + "\n") << arguments;
    }
}

// The manual's example of a data disk's file works as written: the file is
// one of the demo world's, and packed.
TEST_F(KestRnc, TheManualsDataDiskExampleNamesAPackedFile) {
    std::ifstream page(std::string(KEST_SOURCE_DIR) + "/doc/kest-rnc.1.in");
    const std::string example = "kest-rnc info /tmp/world/";
    std::string file;
    // There is no break, so the last matching line of the page wins.
    for (std::string line; std::getline(page, line);)
        if (line.rfind(example, 0) == 0) file = line.substr(example.size());
    // An unopened page ends here too, as the loop then reads no line.
    ASSERT_FALSE(file.empty()) << "no line starting " << example;
    ASSERT_EQ(demo_world().result, 0);
    const Outcome r = run("info " + demo_world().dir + "/" + file);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.rfind("method 1\n", 0), 0u) << r.out;
}

}  // namespace
