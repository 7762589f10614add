// SPDX-License-Identifier: GPL-2.0-or-later
// Where the bytes of a disk image come from: a host file read in place, a
// window of one (a partition, a track), a file held in memory (an image that
// came out of an archive), or a CD track of raw 2352-byte sectors whose
// 2048-byte user data alone count.
#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

enum SourceKind : uint8_t { SOURCE_FILE, SOURCE_MEMORY, SOURCE_RAW_SECTORS };

struct ByteSource {
    SourceKind kind = SOURCE_FILE;
    int fd = -1;               // SOURCE_FILE, SOURCE_RAW_SECTORS: not owned
    uint64_t file_offset = 0;  // SOURCE_RAW_SECTORS: where the track's first sector starts
    uint64_t base = 0;         // the first byte of this source, in the bytes below it
    uint64_t size = 0;         // how many bytes there are from `base` on
    std::shared_ptr<const std::vector<uint8_t>> memory;  // SOURCE_MEMORY
};

constexpr uint32_t RAW_SECTOR_BYTES = 2352;
constexpr uint32_t USER_SECTOR_BYTES = 2048;
constexpr uint32_t RAW_MODE1_HEADER_BYTES = 16;

// The whole of `buffer` from `offset` on; false when any of it lies past the
// end or the host read fails.
bool source_read(const ByteSource& source, uint64_t offset, std::span<uint8_t> buffer);
// As much of `buffer` as there is from `offset` on (0 at or past the end), or -1.
int64_t source_read_some(const ByteSource& source, uint64_t offset, std::span<uint8_t> buffer);
// The bytes [offset, offset + size) of `source`, which must lie within it.
ByteSource source_window(const ByteSource& source, uint64_t offset, uint64_t size);
ByteSource file_source(int fd, uint64_t size);
ByteSource memory_source(std::vector<uint8_t> bytes);
// A track of raw MODE1 sectors from `file_offset` of a host file, `sectors` long.
ByteSource raw_sector_source(int fd, uint64_t file_offset, uint64_t sectors);
// Twelve sync bytes and mode 1: the sector at `raw` is a raw MODE1 sector.
bool is_raw_mode1_sector(std::span<const uint8_t> raw);
