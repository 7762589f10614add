// SPDX-License-Identifier: GPL-2.0-or-later
// The world as the installer meets it: the data disk through the file layer,
// the original installation, sizes, determinism and speed.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>

#include "engine/manifest.h"
#include "files/file_services.h"
#include "host/files/settings.h"
#include "resources/resource_list.h"
#include "tools/mkdemo/data_disk.h"
#include "tools/mkdemo/demo_world_fixture.h"
#include "tools/mkdemo/original_game.h"

namespace {

namespace fs = std::filesystem;

constexpr uint64_t KIB = 1024;

// The file layer started inside the world's disk/, with drive C: mapped to c/.
class FileLayerInWorld : public ::testing::Test {
protected:
    // The environment and the current directory are set before the file layer is started, so that
    // it starts with this world's settings.
    void SetUp() override {
        ASSERT_EQ(demo_world().result, 0);
        previous = fs::current_path();
        // Drive mappings inherited from the caller's shell could lead paths outside the world, so
        // all 26 are dropped before C: is set.
        for (char letter = 'A'; letter <= 'Z'; ++letter) {
            unsetenv((std::string("KEST_DRIVE_") + letter).c_str());
        }
        unsetenv("KEST_FAULTS");
        setenv("KEST_DRIVE_C", (demo_world().dir + "/c").c_str(), 1);
        fs::current_path(demo_world().dir + "/disk");
        ASSERT_EQ(host_files_start(), 0);
    }
    void TearDown() override {
        fs::current_path(previous);
        unsetenv("KEST_DRIVE_C");
        // Started again once the directory and the mapping are undone, so the layer is not left
        // set up for this world.
        host_files_start();
    }

    // The whole file through the file layer; empty and a failure when it is not there.
    std::vector<uint8_t> read_through_layer(const char* path) {
        // Zero means the file is there. An expectation rather than an assertion, because a
        // function that returns a value cannot use the fatal form.
        EXPECT_EQ(file_exists(path), 0) << path;
        const FileHandle handle = open_file(path, OPEN_EXISTING);
        if (handle <= 0) {
            ADD_FAILURE() << "cannot open " << path;
            return {};
        }
        const int32_t length = file_length(handle);
        // A negative length would turn into a huge size_t, so it becomes an empty buffer; the
        // comparison below then reports the mismatch.
        std::vector<uint8_t> bytes(static_cast<size_t>(std::max(length, 0)));
        EXPECT_EQ(read_file(handle, bytes.data(), static_cast<uint32_t>(bytes.size())), length) << path;
        close_file(handle);
        return bytes;
    }

    fs::path previous;
};

// Walks the manifest rather than the generated list, so a source the generator left out is
// noticed. Plain files must match byte for byte; packed ones must also unpack within the buffer
// they were read into.
TEST_F(FileLayerInWorld, EveryManifestSourceIsFoundAndHoldsItsContent) {
    std::map<std::string, DemoFile> recorded;
    // Keyed by the plain source name, the form source_file_name gives after removing the directory
    // and trailing blanks.
    for (DemoFile& f : data_disk_files(DEMO_SEED)) recorded[f.name] = std::move(f);
    int entries = 0;
    for (const InstallEntry& entry : InstallManifest) {
        if (is_end_marker(entry) || is_directory_entry(entry)) continue;
        ++entries;
        SCOPED_TRACE(entry.source_path);
        // Asked for exactly as stored, trailing blanks and all.
        const std::vector<uint8_t> stored = read_through_layer(entry.source_path);
        // Throws when the manifest names a source that was never generated, which fails the test.
        const DemoFile& expected = recorded.at(source_file_name(entry));
        if (entry.packed == 0) {
            EXPECT_TRUE(stored == expected.content);
            continue;
        }
        RncHeader header{};
        // Fatal, because the checks below rely on the header's sizes.
        ASSERT_TRUE(read_rnc_header(stored.data(), static_cast<uint32_t>(stored.size()), &header));
        EXPECT_LT(stored.size(), header.unpacked_size);
        // The engine reads it whole into its transfer buffer and unpacks there.
        EXPECT_LE(stored.size(), B_SCREEN_SIZE);
        // Added in 64 bits, so that large header values cannot wrap round and slip under the
        // limit.
        EXPECT_LE(uint64_t{header.unpacked_size} + header.leeway, B_SCREEN_SIZE);
        std::vector<uint8_t> buffer(B_SCREEN_SIZE);
        std::copy(stored.begin(), stored.end(), buffer.begin());
        // Source and destination are the same buffer, which is why the leeway was counted above.
        const uint32_t size = unpack_rnc(buffer.data(), static_cast<uint32_t>(stored.size()), buffer.data(),
                                         B_SCREEN_SIZE);
        ASSERT_EQ(size, expected.content.size());
        EXPECT_TRUE(std::equal(expected.content.begin(), expected.content.end(), buffer.begin()));
    }
    // Counts entries, not distinct files, and shows that the loop really covered the manifest.
    EXPECT_EQ(entries, 90);
}

TEST_F(FileLayerInWorld, OriginalInstallationPassesTheMapCheckAndDiffersFromTheDisk) {
    char path[64];
    for (int map = 1; map <= ORIGINAL_MAP_COUNT; ++map) {
        // The two formats differ in the padding zero: map 7 becomes map07.dat and map 12
        // map12.dat. Backslash, slash and lower case are mixed, and the layer must resolve them
        // all.
        std::snprintf(path, sizeof path, map < 10 ? "C:\\KEST/data/map0%d.dat" : "C:\\KEST/data/map%d.dat", map);
        EXPECT_EQ(file_exists(path), 0) << path;
    }
    std::map<std::string, Bytes> disk;
    for (DemoFile& f : data_disk_files(DEMO_SEED)) disk[f.name] = std::move(f.content);
    int replaced = 0, empty = 0;
    for (const DemoFile& original : original_game_files(DEMO_SEED)) {
        // For a name without a slash rfind gives npos, and adding 1 wraps to 0, so the whole name
        // is kept.
        const std::string name = original.name.substr(original.name.rfind('/') + 1);
        // Files found only in the original game have no data disk version to be compared with.
        if (!disk.contains(name)) continue;
        ++replaced;
        // Where the engine will write the data disk's file.
        const std::string dest = "C:/KEST/" + original.name;
        const std::vector<uint8_t> found = read_through_layer(dest.c_str());
        EXPECT_TRUE(found == original.content) << dest;
        // The two versions must differ, or a test could not tell whether an installation had
        // replaced the file.
        EXPECT_FALSE(found == disk[name]) << dest;
        empty += found.empty();
    }
    // RECONFIG.EXE, MAIN.EXE, the sprite pair, the sounds, two levels and a map.
    EXPECT_GE(replaced, 8);
    // Exactly one of the replaced originals is empty, so the zero-length case is present in the
    // world.
    EXPECT_EQ(empty, 1);
}

TEST_F(FileLayerInWorld, SomeSourcesAreStoredInAnotherCase) {
    int other_case = 0;
    for (const auto& item : fs::directory_iterator(demo_world().dir + "/disk/datadisk")) {
        const std::string name = item.path().filename().string();
        // One lower-case letter is enough, so "MultiOpt.dat" counts as well as "mmulti.dat".
        other_case += std::any_of(name.begin(), name.end(), [](char c) { return c >= 'a' && c <= 'z'; });
    }
    EXPECT_GE(other_case, 3);
}

struct Sizes {
    uint64_t total = 0;
    uint32_t medium = 0;  // 100 to 500 KB
    uint32_t small = 0;   // below 100 KB
    uint32_t files = 0;
    uint64_t largest_plain = 0;
};

// Measures files as stored, so packed ones count with their packed size. Files over 500 KB add to
// `files` and `total` but to neither class.
Sizes world_sizes(const std::string& dir) {
    Sizes s;
    for (const auto& item : fs::recursive_directory_iterator(dir)) {
        if (!item.is_regular_file()) continue;
        const uint64_t size = item.file_size();
        s.total += size;
        ++s.files;
        // Adds a truth value, 1 or 0; both limits belong to the medium class.
        s.medium += size >= 100 * KIB && size <= 500 * KIB;
        s.small += size < 100 * KIB;
        if (item.path().parent_path().filename() == "datadisk") {
            s.largest_plain = std::max(s.largest_plain, size);
        }
    }
    return s;
}

TEST(DemoWorldTest, SizedLikeARealDataDisk) {
    ASSERT_EQ(demo_world().result, 0);
    const Sizes s = world_sizes(demo_world().dir);
    EXPECT_GE(s.total, 8u * 1024 * 1024);
    EXPECT_LE(s.total, 12u * 1024 * 1024);
    // HSPR-0-D.DAT is asked for at 1536000 bytes, which is 1500 KB and lies between these bounds.
    EXPECT_GE(s.largest_plain, 1400u * 1024);
    EXPECT_LE(s.largest_plain, 1700u * 1024);
    EXPECT_GE(s.medium, 4u);
    // More than half of all files must be small.
    EXPECT_GT(s.small * 2, s.files);
    const std::vector<DemoFile> disk = data_disk_files(DEMO_SEED);
    const auto main_exe = std::find_if(disk.begin(), disk.end(),
                                       [](const DemoFile& f) { return f.name == "MAIN.EXE"; });
    ASSERT_NE(main_exe, disk.end());
    // Taken from the generated content, since the stored file may be packed: 552448 bytes are
    // 539.5 KB.
    EXPECT_GE(main_exe->content.size(), 500u * 1024);
    EXPECT_LE(main_exe->content.size(), 600u * 1024);
}

// Keyed by the path relative to `dir`, so worlds in different scratch directories can be compared.
std::map<std::string, std::vector<uint8_t>> every_file(const std::string& dir) {
    std::map<std::string, std::vector<uint8_t>> files;
    for (const auto& item : fs::recursive_directory_iterator(dir)) {
        if (item.is_regular_file()) {
            files[fs::relative(item.path(), dir).string()] = read_host_file(item.path().string());
        }
    }
    return files;
}

TEST(DemoWorldTest, TwoRunsGiveTheSameBytes) {
    ASSERT_EQ(demo_world().result, 0);
    // A second world in its own directory, removed when the test ends.
    const DemoWorld second;
    ASSERT_EQ(second.result, 0);
    const auto first_files = every_file(demo_world().dir);
    const auto second_files = every_file(second.dir);
    // With equal counts, finding each name of the first world in the second proves that the two
    // sets of names are the same.
    ASSERT_EQ(first_files.size(), second_files.size());
    for (const auto& [name, bytes] : first_files) {
        ASSERT_EQ(second_files.count(name), 1u) << name;
        EXPECT_TRUE(bytes == second_files.at(name)) << name;
    }
}

// A world written over an old one, with a stray file and an edited source, is
// the world again.
TEST(DemoWorldTest, WritingAgainReplacesAnOldWorld) {
    const DemoWorld& world = demo_world();
    ASSERT_EQ(world.result, 0);
    const auto before = every_file(world.dir);
    // A file the generator does not write; only replacing the whole directory gets rid of it.
    std::FILE* stray = std::fopen((world.dir + "/c/KEST/restkes.bat").c_str(), "wb");
    ASSERT_NE(stray, nullptr);
    ASSERT_EQ(std::fclose(stray), 0);
    fs::resize_file(world.dir + "/disk/datadisk/RECONFIG.EXE", 10);
    // This is the world shared by the whole test program, so the rewrite also restores it for the
    // tests that follow.
    ASSERT_EQ(make_demo_world(world.dir.c_str()), 0);
    EXPECT_TRUE(every_file(world.dir) == before);
}

// Linux lets nobody create directories under /proc, so this fails even when the tests run as root.
TEST(DemoWorldTest, RefusesADirectoryItCannotWrite) { EXPECT_EQ(make_demo_world("/proc/kest-demo-world"), -1); }

}  // namespace
