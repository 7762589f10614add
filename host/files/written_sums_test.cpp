// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/files/written_sums.h"

#include <functional>

#include "host/files/fixture.h"
#include "host/record/file_sum.h"

namespace {

using WrittenSums = FilesFixture;

// Drives the written sums through the file layer's own calls: files are opened, written and closed
// under DOS names, then looked up by their host path. One test runs a table of cases, each from an
// empty directory, and checks both whether a sum was kept and that it equals the sum of the file's
// content; the other makes a close fail. A failed ASSERT here returns from this helper only, so
// the steps that called it go on.
void write_text(FileHandle handle, const std::string& text) {
    ASSERT_EQ(write_file(handle, text.data(), static_cast<uint32_t>(text.size())),
              static_cast<int32_t>(text.size()));
}

// A sum kept for a file is always the sum of what the file holds; the cases
// where one must be kept have it.
TEST_F(WrittenSums, ASumIsKeptOnlyForAFileAsItsOneWriterLeftIt) {
    struct Case {
        const char* name;
        std::function<void()> steps;
        const char* file;  // below the root
        bool summed;
    };
    // After the 3 bytes of "abc" this makes 70003, not a multiple of SHA-256's 64-byte block, so
    // the context must carry a partial block between writes.
    const std::string block(70000, 'k');
    const Case cases[] = {
        {"written straight through",
         [&] {
             const FileHandle h = open_file("C:\\KEST\\A.DAT", OPEN_CREATE);
             write_text(h, "abc");
             write_text(h, block);
             EXPECT_EQ(close_file(h), 0);
         },
         "dos/KEST/A.DAT", true},
        {"emptied, then written",
         [&] {
             // The 5000 old bytes must not count: the sum is kept only if the size at close is the
             // 3 bytes written.
             put("dos/KEST/A.DAT", std::string(5000, 'o'));
             const FileHandle h = open_file("C:\\KEST\\A.DAT", OPEN_CREATE);
             write_text(h, "new");
             EXPECT_EQ(close_file(h), 0);
         },
         "dos/KEST/A.DAT", true},
        {"empty", [&] { EXPECT_EQ(close_file(open_file("C:\\KEST\\A.DAT", OPEN_CREATE)), 0); }, "dos/KEST/A.DAT",
         true},
        {"renamed by the layer",
         [&] {
             const FileHandle h = open_file("C:\\KEST\\BACKUP.TMP", OPEN_CREATE_NEW);
             write_text(h, block);
             EXPECT_EQ(close_file(h), 0);
             // The rename changes the file's change time, so the sum survives only because the
             // layer passes the new state to written_sum_renamed.
             EXPECT_EQ(rename_file("C:\\KEST\\BACKUP.TMP", "C:\\KEST\\B.DAT"), 0);
         },
         "dos/KEST/B.DAT", true},
        {"still open", [&] { write_text(open_file("C:\\KEST\\A.DAT", OPEN_CREATE), "abc"); }, "dos/KEST/A.DAT",
         false},
        {"added to beside the layer",
         [&] {
             const FileHandle h = open_file("C:\\KEST\\A.DAT", OPEN_CREATE);
             write_text(h, "abc");
             EXPECT_EQ(close_file(h), 0);
             // This append bypasses the layer, so the entry still says 3 bytes while the file has
             // 4.
             std::ofstream(root + "/dos/KEST/A.DAT", std::ios::app) << "d";
         },
         "dos/KEST/A.DAT", false},
        {"written by a second handle meanwhile",
         [&] {
             const FileHandle first = open_file("C:\\KEST\\A.DAT", OPEN_CREATE);
             write_text(first, "abc");
             const FileHandle second = open_file("C:\\KEST\\A.DAT", OPEN_CREATE);
             write_text(second, "xy");
             EXPECT_EQ(close_file(second), 0);
             // The second handle's close kept a sum for 2 bytes. This write lands at the first
             // handle's offset 3 and makes the file 6 bytes long, so that sum no longer fits; the
             // first handle's own summing stopped when the second opened.
             write_text(first, "def");
             EXPECT_EQ(close_file(first), 0);
         },
         "dos/KEST/A.DAT", false},
        {"replaced by another file of the same size",
         [&] {
             const FileHandle h = open_file("C:\\KEST\\A.DAT", OPEN_CREATE);
             write_text(h, "abc");
             EXPECT_EQ(close_file(h), 0);
             put("dos/KEST/OTHER", "xyz");
             // Both files hold 3 bytes, so the size can't tell them apart; the inode does.
             std::filesystem::rename(root + "/dos/KEST/OTHER", root + "/dos/KEST/A.DAT");
         },
         "dos/KEST/A.DAT", false},
    };
    for (const Case& c : cases) {
        std::filesystem::remove_all(root + "/dos/KEST");
        std::filesystem::create_directories(root + "/dos/KEST");
        // Also closes the handle that the "still open" case leaves, and drops earlier sums.
        ASSERT_EQ(host_files_start(), 0);
        c.steps();
        const std::string path = root + "/" + c.file;
        const std::string content = content_of(c.file);
        WrittenSum written;
        const bool summed = written_sum_of(path, &written);
        EXPECT_EQ(summed, c.summed) << c.name;
        if (summed) {
            EXPECT_EQ(sum_of_digest(written.size, written.sha256),
                      sum_of_bytes(std::span(reinterpret_cast<const uint8_t*>(content.data()), content.size())))
                << c.name;
        }
    }
}

// A close that fails leaves its file to be read back.
TEST_F(WrittenSums, AFailedCloseKeepsNoSum) {
    std::filesystem::create_directories(root + "/dos/KEST");
    ASSERT_EQ(start_with_faults("close:*:EIO:1"), 0);
    const FileHandle h = open_file("C:\\KEST\\A.DAT", OPEN_CREATE);
    ASSERT_GT(h, 0);
    write_text(h, "abc");
    // The bytes may all have arrived, but written_sum_end keeps nothing once told that the close
    // failed.
    EXPECT_EQ(close_file(h), -1);
    WrittenSum written;
    EXPECT_FALSE(written_sum_of(root + "/dos/KEST/A.DAT", &written));
}

}  // namespace
