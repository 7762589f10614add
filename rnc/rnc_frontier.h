// SPDX-License-Identifier: GPL-2.0-or-later
// The fast copies write whole 16-byte words and so may run up to
// RNC_FRONTIER_REACH bytes past the end of what they copy; the next command
// writes over those bytes. Should the unpacking fail there, the bytes behind
// the output must read as they did before. This keeps their old content:
// blocks of the output (counted from its start) are saved before the first
// write into them, a whole block at a time, so that a command only has to
// ask whether its writes stay within what is saved.
#pragma once
#include <array>
#include <cstdint>
#include <cstring>

constexpr uint32_t RNC_FRONTIER_REACH = 32;
// At least the reach, so that two blocks hold it; large, so that saving
// comes once in many commands.
constexpr uint32_t RNC_FRONTIER_BLOCK = 4096;

struct RncFrontier {
    // By block number, modulo 2: the block the output's end lies in and the
    // one behind it.
    std::array<std::array<uint8_t, RNC_FRONTIER_BLOCK>, 2> blocks;
    uint32_t saved_to;    // a block boundary; nothing from here on was written past the output's end
    uint32_t written_to;  // nothing from here on was written past the output's end
};

// The blocks are left as they are: only saved bytes are ever read back.
inline void start_rnc_frontier(RncFrontier& f) {
    f.saved_to = 0;
    f.written_to = 0;
}

// Saves the blocks that writes ending the output at `end`, and reaching up
// to RNC_FRONTIER_REACH bytes past it, would touch first; answers the new
// `saved_to`. Blocks wholly behind `end` are skipped: the output covers
// them. `size`: the bytes the output may hold; `end` + reach lies within it.
// Out of line: a command needs it once in many.
[[gnu::noinline]] inline uint32_t save_rnc_frontier(RncFrontier& f, const uint8_t* output, uint32_t size,
                                                    uint32_t end) {
    uint32_t first = end & ~(RNC_FRONTIER_BLOCK - 1);
    if (f.saved_to < first) f.saved_to = first;
    while (f.saved_to < end + RNC_FRONTIER_REACH) {
        uint32_t n = size - f.saved_to < RNC_FRONTIER_BLOCK ? size - f.saved_to : RNC_FRONTIER_BLOCK;
        std::memcpy(f.blocks[f.saved_to / RNC_FRONTIER_BLOCK & 1].data(), output + f.saved_to, n);
        f.saved_to += RNC_FRONTIER_BLOCK;
    }
    return f.saved_to;
}

// After a failure with `produced` bytes out: what lies behind them as it was.
inline void restore_rnc_frontier(const RncFrontier& f, uint8_t* output, uint32_t produced) {
    for (uint32_t i = produced; i < f.written_to; ++i) {
        output[i] = f.blocks[i / RNC_FRONTIER_BLOCK & 1][i % RNC_FRONTIER_BLOCK];
    }
}
