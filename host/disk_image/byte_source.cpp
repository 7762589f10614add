// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/disk_image/byte_source.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

// Reads image bytes by offset, whether they lie in a host file, in memory or in a raw CD track.
// source_read checks the range against the source's size, adds its base and picks the way to read;
// source_read_some shortens the request first. Windows only shift the base and share what lies
// below. Files are read with pread, so sources on one descriptor do not disturb each other, but
// the descriptor must stay open as long as they are used.
bool read_file_at(int fd, uint64_t offset, std::span<uint8_t> buffer) {
    size_t done = 0;
    while (done < buffer.size()) {
        const ssize_t got = pread(fd, buffer.data() + done, buffer.size() - done,
                                  static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        done += static_cast<size_t>(got);
    }
    return true;
}

// The user data of the sectors that hold [offset, offset + size) of the track.
bool read_raw_sectors(const ByteSource& source, uint64_t offset, std::span<uint8_t> buffer) {
    size_t done = 0;
    while (done < buffer.size()) {
        const uint64_t at = offset + done;
        const uint64_t sector = at / USER_SECTOR_BYTES;
        const uint64_t within = at % USER_SECTOR_BYTES;
        const size_t part = static_cast<size_t>(std::min<uint64_t>(USER_SECTOR_BYTES - within,
                                                                   buffer.size() - done));
        // For offset 5000 the sector is 2 and `within` is 904, so the bytes start 2 * 2352 + 16 +
        // 904 = 5624 into the track, and 1144 of them lie in this sector.
        const uint64_t file_at = source.file_offset + sector * RAW_SECTOR_BYTES + RAW_MODE1_HEADER_BYTES + within;
        if (!read_file_at(source.fd, file_at, buffer.subspan(done, part))) return false;
        done += part;
    }
    return true;
}

}  // namespace

bool source_read(const ByteSource& source, uint64_t offset, std::span<uint8_t> buffer) {
    // Subtracting after the first test avoids the overflow that offset + size could have.
    if (offset > source.size || buffer.size() > source.size - offset) return false;
    const uint64_t at = source.base + offset;
    switch (source.kind) {
    case SOURCE_FILE: return read_file_at(source.fd, at, buffer);
    case SOURCE_MEMORY:
        // source_window does not check its range, so the end of the memory is tested here as well.
        if (source.memory == nullptr || at + buffer.size() > source.memory->size()) return false;
        std::memcpy(buffer.data(), source.memory->data() + at, buffer.size());
        return true;
    case SOURCE_RAW_SECTORS: return read_raw_sectors(source, at, buffer);
    }
    return false;
}

int64_t source_read_some(const ByteSource& source, uint64_t offset, std::span<uint8_t> buffer) {
    if (offset >= source.size) return 0;
    const size_t part = static_cast<size_t>(std::min<uint64_t>(buffer.size(), source.size - offset));
    if (!source_read(source, offset, buffer.first(part))) return -1;
    return static_cast<int64_t>(part);
}

ByteSource source_window(const ByteSource& source, uint64_t offset, uint64_t size) {
    ByteSource window = source;
    // Bases add up: a window at 100 within a window at 512 starts at 612.
    window.base = source.base + offset;
    window.size = size;
    return window;
}

ByteSource file_source(int fd, uint64_t size) {
    ByteSource source;
    source.kind = SOURCE_FILE;
    source.fd = fd;
    source.size = size;
    return source;
}

ByteSource memory_source(std::vector<uint8_t> bytes) {
    ByteSource source;
    source.kind = SOURCE_MEMORY;
    source.size = bytes.size();
    source.memory = std::make_shared<const std::vector<uint8_t>>(std::move(bytes));
    return source;
}

ByteSource raw_sector_source(int fd, uint64_t file_offset, uint64_t sectors) {
    ByteSource source;
    source.kind = SOURCE_RAW_SECTORS;
    source.fd = fd;
    source.file_offset = file_offset;
    // Counts user data only: 10 sectors make 20480 bytes, though they take 23520 in the file.
    source.size = sectors * USER_SECTOR_BYTES;
    return source;
}

bool is_raw_mode1_sector(std::span<const uint8_t> raw) {
    constexpr uint8_t SYNC[12] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
    // After the 12 sync bytes come three of address, then the mode in byte 15.
    return raw.size() >= RAW_MODE1_HEADER_BYTES && std::memcmp(raw.data(), SYNC, sizeof SYNC) == 0 && raw[15] == 1;
}
