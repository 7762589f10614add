// SPDX-License-Identifier: GPL-2.0-or-later
// The size and SHA-256 of a file's bytes, as the record keeps them: what the
// installer wrote, checked later without the data disk.
#pragma once
#include <cstdint>
#include <span>
#include <string>

struct FileSum {
    uint64_t size = 0;
    std::string sha256;  // 64 lower-case hex digits

    bool operator==(const FileSum&) const = default;
};

FileSum sum_of_bytes(std::span<const uint8_t> bytes);
// The sum of `size` bytes whose SHA-256 digest is `digest`.
FileSum sum_of_digest(uint64_t size, std::span<const uint8_t, 32> digest);
// The sum of a regular file on the host, read directly (the installer's own
// bookkeeping, outside its file services and their fault plan). False for a
// missing, unreadable or special file, or a link.
bool sum_of_host_file(const std::string& path, FileSum* out);
// 64 hex digits, lower case.
bool is_sha256_text(const std::string& text);
