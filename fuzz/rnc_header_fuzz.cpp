// SPDX-License-Identifier: GPL-2.0-or-later
// The packed-header reader on any bytes: it reads only what it is given and
// answers the fields as they stand in the bytes.
#include <cstdlib>
#include <vector>

#include "rnc/rnc.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> bytes(data, data + size);
    RncHeader header{};
    if (!read_rnc_header(bytes.data(), uint32_t(bytes.size()), &header)) return 0;
    if (size < RNC_HEADER_SIZE || data[0] != 'R' || data[1] != 'N' || data[2] != 'C' || data[3] != 1) std::abort();
    const auto be32 = [&](size_t at) {
        return uint32_t{data[at]} << 24 | uint32_t{data[at + 1]} << 16 | uint32_t{data[at + 2]} << 8 |
               data[at + 3];
    };
    if (header.unpacked_size != be32(4) || header.packed_size != be32(8) ||
        header.unpacked_crc != (be32(12) >> 16) || header.packed_crc != (be32(12) & 0xFFFF) ||
        header.leeway != data[16] || header.chunk_count != data[17])
        std::abort();
    return 0;
}
