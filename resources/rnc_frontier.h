// SPDX-License-Identifier: GPL-2.0-or-later
// The fast copies write whole 16-byte words and so may run up to 15 bytes
// past the end of what they copy; the next command writes over those bytes.
// Should the unpacking fail there, the bytes behind the output must read as
// they did before. This keeps their old content: the 16-byte blocks
// (counted from the output's start) that the output's end lies in are saved
// before the first write into them.
#pragma once
#include <array>
#include <cstdint>
#include <cstring>

struct RncFrontier {
    // By block number, modulo 4; the four behind them take the saves of
    // blocks already saved, so that no branch decides.
    std::array<std::array<uint8_t, 16>, 8> blocks;
    uint32_t saved_to;    // blocks from here on were never written
    uint32_t written_to;  // nothing from here on was written past the output's end
};

inline RncFrontier start_rnc_frontier() { return RncFrontier{{}, 0, 0}; }

// Before writes that end the output at `end` and reach up to 16 bytes past
// it: the two blocks from the one `end` lies in, unless already saved. The
// output must have room for 32 bytes past `end`.
[[gnu::always_inline]] inline void save_rnc_frontier(RncFrontier& f, const uint8_t* output, uint32_t end) {
    uint32_t first = end & ~15u;
    uint32_t second = first + 16;
    uint32_t first_slot = (first >> 4 & 3) | static_cast<uint32_t>(first < f.saved_to) << 2;
    uint32_t second_slot = (second >> 4 & 3) | static_cast<uint32_t>(second < f.saved_to) << 2;
    std::memcpy(f.blocks[first_slot].data(), output + first, 16);
    std::memcpy(f.blocks[second_slot].data(), output + second, 16);
    f.saved_to = second + 16;
    f.written_to = end + 16;
}

// After a failure with `produced` bytes out: what lies behind them as it was.
inline void restore_rnc_frontier(const RncFrontier& f, uint8_t* output, uint32_t produced) {
    for (uint32_t i = produced; i < f.written_to; ++i) output[i] = f.blocks[i >> 4 & 3][i & 15];
}
