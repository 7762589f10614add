// SPDX-License-Identifier: GPL-2.0-or-later
// The size and SHA-256 of files as this process wrote them, summed from the
// bytes on their way to the file, so that the record's sums need not read
// every installed file and copy back. A file has a sum here only when one
// handle wrote it from empty straight through and it is as that handle left
// it: the same file (device and inode) with the same size and the same
// modification and change times as at its close. Any other open of it for
// writing drops its sum; the file layer's own renames keep it.
#pragma once
#include <sys/stat.h>

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "files/file_services.h"

struct WrittenSum {
    uint64_t size = 0;
    std::array<uint8_t, 32> sha256{};
};

// A handle opened for writing on a file it made or emptied (every open for
// writing does one or the other).
void written_sum_begin(FileHandle handle, dev_t device, ino_t inode);
// The bytes that the handle's write put in the file, in order.
void written_sum_add(FileHandle handle, std::span<const uint8_t> bytes);
// The handle is about to close its descriptor `fd`; `kept` is false when the
// close failed, and then no sum is kept.
void written_sum_end(FileHandle handle, int fd, bool kept);
// The file layer renamed a file, which is now as `info` says: a rename
// changes the file's change time.
void written_sum_renamed(const struct stat& info);
// The sum of the file at `path` as written, when it still is as written.
bool written_sum_of(const std::string& path, WrittenSum* out);
// Forgets every sum (tests run many installations in one process).
void written_sums_reset();
