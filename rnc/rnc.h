// SPDX-License-Identifier: GPL-2.0-or-later
// RNC method-1 packed data: header layout and the unpacker.
#pragma once
#include <cstdint>

constexpr uint32_t RNC_HEADER_SIZE = 18;
constexpr uint32_t RNC_FAILED = 0xFFFFFFFFu;  // unpack_rnc's -1

struct RncHeader {
    uint32_t unpacked_size;
    uint32_t packed_size;
    uint16_t unpacked_crc;
    uint16_t packed_crc;
    uint8_t leeway;
    uint8_t chunk_count;  // 0 stands for 256
};

// True when `size` bytes at `data` begin with "RNC" and method 1; fills *header.
bool read_rnc_header(const uint8_t* data, uint32_t size, RncHeader* header);

// Unpacks the packed file at `source` (of which `source_size` bytes are
// present) into `destination` (room for `capacity` bytes). source and
// destination may be the same address. Answers the unpacked size, 0 when the
// source is not packed, RNC_FAILED for malformed, truncated or oversized data.
uint32_t unpack_rnc(const uint8_t* source, uint32_t source_size, uint8_t* destination, uint32_t capacity);
