// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/record/file_sum.h"

#include <fcntl.h>
#include <nettle/sha2.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

// Makes the size and SHA-256 pair for bytes in memory, for a digest computed elsewhere or for a
// host file read in blocks. Each way ends in hex_of, so the sums compare equal as text whichever
// way they were made.
constexpr size_t SUM_DIGITS = size_t{2} * SHA256_DIGEST_SIZE;

std::string hex_of(std::span<const uint8_t, SHA256_DIGEST_SIZE> digest) {
    constexpr char DIGITS[] = "0123456789abcdef";
    std::string out;
    out.reserve(SUM_DIGITS);
    for (uint8_t byte : digest) {
        out += DIGITS[byte >> 4];
        out += DIGITS[byte & 15];
    }
    return out;
}

}  // namespace

FileSum sum_of_bytes(std::span<const uint8_t> bytes) {
    sha256_ctx context;
    sha256_init(&context);
    sha256_update(&context, bytes.size(), bytes.data());
    uint8_t digest[SHA256_DIGEST_SIZE];
    sha256_digest(&context, sizeof digest, digest);
    return {bytes.size(), hex_of(digest)};
}

FileSum sum_of_digest(uint64_t size, std::span<const uint8_t, 32> digest) { return {size, hex_of(digest)}; }

bool sum_of_host_file(const std::string& path, FileSum* out) {
    // O_NOFOLLOW refuses a link as the last name, and O_NONBLOCK keeps the open from waiting on a
    // pipe without a writer.
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat info;
    // The check is made on the open descriptor, so it concerns the very file that is read next.
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        return false;
    }
    sha256_ctx context;
    sha256_init(&context);
    uint64_t size = 0;
    uint8_t block[65536];
    bool ok = true;
    for (;;) {
        const ssize_t got = read(fd, block, sizeof block);
        // A read broken off by a signal is simply repeated.
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) ok = false;
        if (got <= 0) break;
        sha256_update(&context, static_cast<size_t>(got), block);
        // The size counts the bytes hashed, not what fstat reported, so the two parts of the sum
        // agree.
        size += static_cast<uint64_t>(got);
    }
    close(fd);
    if (!ok) return false;
    uint8_t digest[SHA256_DIGEST_SIZE];
    sha256_digest(&context, sizeof digest, digest);
    *out = {size, hex_of(digest)};
    return true;
}

bool is_sha256_text(const std::string& text) {
    if (text.size() != SUM_DIGITS) return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}
