// SPDX-License-Identifier: GPL-2.0-or-later
#include "resources/resource_list.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "host/files/fixture.h"
#include "rnc/rnc_pack.h"

// Lets a huge allocation fail instead of stopping the sanitized test
// program; the largest one the tests need to succeed is far below this.
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __asan_default_options() {
    // The cap of 1024 MiB turns down the request for nearly 4 GiB in
    // BufferThatCannotBeHadIsOutOfMemory, and the first option makes that a failed allocation
    // instead of an abort.
    return "allocator_may_return_null=1:max_allocation_size_mb=1024";
}
#endif

namespace {

using Bytes = std::vector<uint8_t>;

// Keeps a few GiB allocation from succeeding for as long as it lives.
struct MemoryCeiling {
    // Holds the limits to put back. With the sanitizer it stays zero and unused, as the options
    // above already cap allocations there.
    rlimit previous{};
    MemoryCeiling() {
#if !defined(__SANITIZE_ADDRESS__)
        getrlimit(RLIMIT_AS, &previous);
        long pages = 0;
        if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
            // NOLINTNEXTLINE(cert-err34-c): the kernel's own figure; a failed read is 0
            if (std::fscanf(statm, "%ld", &pages) != 1) pages = 0;
            std::fclose(statm);  // NOLINT(cert-err33-c): read only, nothing to lose
        }
        rlimit ceiling = previous;
        // The first figure in statm is the whole address space in pages, taken as 4096 bytes each,
        // and 1 GiB is added as headroom. 5000 pages give 20480000 + 1073741824 bytes. The hard
        // limit is left alone, since an unprivileged process could not raise it again afterwards.
        ceiling.rlim_cur = static_cast<rlim_t>(pages) * 4096 + (rlim_t{1} << 30);
        setrlimit(RLIMIT_AS, &ceiling);
#endif
    }
    ~MemoryCeiling() {
#if !defined(__SANITIZE_ADDRESS__)
        setrlimit(RLIMIT_AS, &previous);
#endif
    }
};

std::string as_text(const Bytes& b) { return std::string(b.begin(), b.end()); }

// Repeatable bytes that depend on position, so that shifted or cut content shows up. Seed 3 begins
// 3, 3, 3, 4, 5, as i * i / 7 is 0, 0, 0, 1, 2; larger sums wrap to a byte.
Bytes pattern(size_t size, uint8_t seed) {
    Bytes b(size);
    for (size_t i = 0; i < size; ++i) b[i] = static_cast<uint8_t>(seed + i * i / 7);
    return b;
}

// A packing error is recorded but does not stop the test, which goes on with whatever the packer
// left in the file.
Bytes packed(const Bytes& data) {
    Bytes file;
    EXPECT_EQ(pack_rnc(data, file), 0);
    return file;
}

bool all_zero(const uint8_t* p, size_t n) {
    return std::all_of(p, p + n, [](uint8_t b) { return b == 0; });
}

class ResourceList : public FilesFixture {
protected:
    void put_file(const std::string& name, const Bytes& content) { put("run/" + name, as_text(content)); }

    // Returns the loader's count of failed rows and replaces the console text of any earlier call.
    // The flush moves text still in stdio's buffer into the capture before that is closed.
    int load(LoadEntry* list) {
        testing::internal::CaptureStdout();
        int failed = load_resource_list(list);
        std::fflush(stdout);
        console = testing::internal::GetCapturedStdout();
        return failed;
    }

    // The screen data files of the built-in list: two plain, two packed.
    void put_screen_data() {
        put_file("data/mpalette.dat", palette);
        put_file("data/mpointer.dat", packed(pointer_pixels));
        put_file("data/mpointer.tab", pointer_table);
        put_file("data/mtit.dat", packed(title));
    }

    Bytes palette = pattern(768, 3);
    Bytes pointer_pixels = pattern(2000, 5);
    Bytes pointer_table = pattern(30, 7);
    Bytes title = pattern(64000, 11);
    std::string console;
};

TEST_F(ResourceList, ListThatOnlyEndsLoadsNothing) {
    LoadEntry list[] = {{"", nullptr, nullptr, 0, 0, 0}};
    EXPECT_EQ(load(list), 0);
    EXPECT_EQ(console, "");
}

TEST_F(ResourceList, BuiltInListLoadsAndFrees) {
    put_screen_data();
    // Must stop the test on failure, because the checks below read through the loaded buffers.
    ASSERT_EQ(load(RESOURCE_LIST), 0);
    EXPECT_EQ(console, "");

    struct Row {
        uint8_t* buffer;
        const Bytes& content;
        uint32_t size;
    };
    // Built after the load, because it copies the buffer pointers and sizes as they stand at this
    // moment. For the two packed files the size has to be the unpacked one.
    const Row rows[] = {{palette_data, palette, RESOURCE_LIST[0].size},
                        {sprite_data, pointer_pixels, RESOURCE_LIST[1].size},
                        {sprite_table, pointer_table, RESOURCE_LIST[2].size},
                        {title_picture, title, RESOURCE_LIST[3].size}};
    for (const Row& row : rows) {
        ASSERT_NE(row.buffer, nullptr);
        EXPECT_EQ(row.size, row.content.size());
        EXPECT_TRUE(std::equal(row.content.begin(), row.content.end(), row.buffer));
    }
    // Slack behind plain content stays zero.
    EXPECT_TRUE(all_zero(palette_data + 768, RESOURCE_SLACK));
    EXPECT_TRUE(all_zero(sprite_table + 30, RESOURCE_SLACK));
    // The end pointer sits right behind the 30 content bytes and does not count the slack.
    EXPECT_EQ(sprite_table_end - sprite_table, 30);
    ASSERT_NE(W_SCREEN, nullptr);
    ASSERT_NE(B_SCREEN, nullptr);
    EXPECT_TRUE(all_zero(W_SCREEN, W_SCREEN_SIZE));
    EXPECT_TRUE(all_zero(B_SCREEN, B_SCREEN_SIZE));

    // Freeing sets the slots to null but leaves this end pointer as it was. Afterwards it points
    // into released memory, so it is just compared, not followed.
    uint8_t* end_before = sprite_table_end;
    free_resource_list(RESOURCE_LIST);
    // Leaves out the last row. The slot of each row visited is dereferenced, so it must not be
    // null itself.
    for (int i = 0; i < RESOURCE_ROWS - 1; ++i) EXPECT_EQ(*RESOURCE_LIST[i].slot, nullptr) << i;
    EXPECT_EQ(sprite_table_end, end_before);
}

TEST_F(ResourceList, RowThatCannotBeOpenedIsCountedAndTheRestLoads) {
    struct Case {
        const char* what;
        const char* faults;
        const char* console;
    };
    // The first two cases expect the same text, since a refused open is reported like a missing
    // file. The 2 in the third plan picks the second open of that file, which adds a line of its
    // own but still counts as one error.
    const Case cases[] = {
        {"file missing", "", "data/mtit.dat not found\n1 error(s) occured.exiting.\n"},
        {"open refused", "open:*/mtit.dat:EACCES", "data/mtit.dat not found\n1 error(s) occured.exiting.\n"},
        {"size probe refused", "open:*/mtit.dat:EACCES:2",
         "ERROR opening data/mtit.dat\ndata/mtit.dat not found\n1 error(s) occured.exiting.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Written anew each round, because the first case deletes one of the files.
        put_screen_data();
        if (*c.faults == 0) std::filesystem::remove(root + "/run/data/mtit.dat");
        ASSERT_EQ(start_with_faults(c.faults), 0);
        EXPECT_EQ(load(RESOURCE_LIST), 1);
        EXPECT_EQ(console, c.console);
        EXPECT_EQ(title_picture, nullptr);
        // These rows stand on both sides of the failure or apart from it, and none may be lost to
        // it.
        for (uint8_t* loaded : {palette_data, sprite_data, sprite_table, W_SCREEN, B_SCREEN}) {
            EXPECT_NE(loaded, nullptr);
        }
        // One slot is still null here, so freeing has to cope with a row that was not loaded. It
        // also empties the slots for the next round.
        free_resource_list(RESOURCE_LIST);
    }
}

TEST_F(ResourceList, BufferThatCannotBeHadIsOutOfMemory) {
    Bytes claims_4_gib = packed(Bytes(100, 'x'));
    // Bytes 4 to 7 of an RNC header are the unpacked length. With all four at 0xFF it reads
    // 4294967295, one byte short of 4 GiB, though the real content is 100 bytes.
    std::fill(claims_4_gib.begin() + 4, claims_4_gib.begin() + 8, 0xFF);
    put_file("huge.dat", claims_4_gib);
    uint8_t* memory = nullptr;
    uint8_t* file = nullptr;
    uint8_t* after = nullptr;
    // Two rows that cannot be met, one plain memory and one a file, stand before a small one that
    // can, which shows that the loader carries on after a failure.
    LoadEntry list[] = {{"*B_SCREEN", &memory, nullptr, 0xFFFFFFFFu, 0, 0},
                        {"huge.dat", &file, nullptr, 0, 0, 0},
                        {"*AFTER", &after, nullptr, 16, 0, 0},
                        {"", nullptr, nullptr, 0, 0, 0}};
    {
        // Kept to this block, so that the checks and the freeing run under the normal limits
        // again.
        MemoryCeiling ceiling;
        EXPECT_EQ(load(list), 2);
    }
    EXPECT_EQ(console,
              "not enough memory to allocate *B_SCREEN\nnot enough memory to allocate huge.dat\n"
              "2 error(s) occured.exiting.\n");
    EXPECT_EQ(memory, nullptr);
    EXPECT_EQ(file, nullptr);
    EXPECT_NE(after, nullptr);
    free_resource_list(list);
}

TEST_F(ResourceList, PackedFilesAndShortReads) {
    Bytes table = pattern(5000, 1);
    Bytes tiny = Bytes{'a', 'b', 'c', 'd', 'e'};
    Bytes tiny_packed = packed(tiny);
    // Guards the premise of the second row: a packed file shorter than its content would take the
    // unpacking path instead.
    ASSERT_GE(tiny_packed.size(), tiny.size());
    Bytes plain = pattern(1000, 2);
    put_file("table.dat", packed(table));
    put_file("tiny.dat", tiny_packed);
    put_file("plain.dat", plain);
    ASSERT_EQ(start_with_faults("read:*/plain.dat:EIO:2"), 0);  // the loader's read, not the probe's

    uint8_t *table_buffer = nullptr, *table_end = nullptr, *tiny_buffer = nullptr, *plain_buffer = nullptr;
    // The sizes start at 0 and are filled in by the loader. Just the first row asks for an end
    // pointer.
    LoadEntry list[] = {{"table.dat", &table_buffer, &table_end, 0, 0, 0},
                        {"tiny.dat", &tiny_buffer, nullptr, 0, 0, 0},
                        {"plain.dat", &plain_buffer, nullptr, 0, 0, 0},
                        {"", nullptr, nullptr, 0, 0, 0}};
    // The failed read of plain.dat is not counted as an error and prints nothing.
    ASSERT_EQ(load(list), 0);
    EXPECT_EQ(console, "");

    // Unpacked in place, within its own buffer.
    EXPECT_EQ(list[0].size, table.size());
    EXPECT_EQ(table_end - table_buffer, static_cast<ptrdiff_t>(table.size()));
    EXPECT_TRUE(std::equal(table.begin(), table.end(), table_buffer));

    // Not shorter than its unpacked size: the read fills the size, no unpacking.
    EXPECT_EQ(list[1].size, tiny.size());
    // The buffer holds the start of the packed file, its signature and the first length byte, and
    // not the letters a to e.
    EXPECT_TRUE(std::equal(tiny_packed.begin(), tiny_packed.begin() + 5, tiny_buffer));
    EXPECT_TRUE(all_zero(tiny_buffer + 5, RESOURCE_SLACK));

    // The failed read leaves the buffer as allocated.
    EXPECT_EQ(list[2].size, plain.size());
    EXPECT_TRUE(all_zero(plain_buffer, plain.size() + RESOURCE_SLACK));
    free_resource_list(list);
}

}  // namespace
