// SPDX-License-Identifier: GPL-2.0-or-later
// What the unpacker's tests build streams from.
#pragma once
#include <cstdint>
#include <vector>

using Bytes = std::vector<uint8_t>;

// An 18-byte packed header with zero check values: big-endian sizes, then
// the leeway and the chunk count.
inline Bytes header(uint32_t unpacked, uint32_t packed, uint8_t leeway, uint8_t chunks) {
    Bytes h = {'R', 'N', 'C', 1};
    for (uint32_t v : {unpacked, packed}) {
        for (int shift = 24; shift >= 0; shift -= 8) h.push_back(static_cast<uint8_t>(v >> shift));
    }
    h.insert(h.end(), {0, 0, 0, 0, leeway, chunks});
    return h;
}
