// SPDX-License-Identifier: GPL-2.0-or-later
// The unpacker's copies: literal runs and matches, in machine words, never
// touching a byte outside the `n` they are given. Inline: one per command.
#pragma once
#include <bit>
#include <cstdint>
#include <cstring>

template <typename Word>
[[gnu::always_inline]] inline Word rnc_load(const uint8_t* p) {
    Word w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

template <typename Word>
[[gnu::always_inline]] inline void rnc_store(uint8_t* p, Word w) {
    std::memcpy(p, &w, sizeof w);
}

// 1 to 16 bytes; everything is loaded before anything is stored, so the
// two ranges may overlap as memmove allows.
[[gnu::always_inline]] inline void rnc_copy_short(uint8_t* to, const uint8_t* from, uint32_t n) {
    if (n >= 8) {
        uint64_t a = rnc_load<uint64_t>(from), b = rnc_load<uint64_t>(from + n - 8);
        rnc_store(to, a);
        rnc_store(to + n - 8, b);
    } else if (n >= 4) {
        uint32_t a = rnc_load<uint32_t>(from), b = rnc_load<uint32_t>(from + n - 4);
        rnc_store(to, a);
        rnc_store(to + n - 4, b);
    } else if (n >= 2) {
        uint16_t a = rnc_load<uint16_t>(from), b = rnc_load<uint16_t>(from + n - 2);
        rnc_store(to, a);
        rnc_store(to + n - 2, b);
    } else {
        to[0] = from[0];
    }
}

[[gnu::always_inline]] inline void rnc_move(uint8_t* to, const uint8_t* from, uint32_t n) {
    if (n <= 16) {
        rnc_copy_short(to, from, n);
    } else {
        std::memmove(to, from, n);
    }
}

// n bytes from `distance` behind, with a distance of 8 or more: each word
// read has been written in full before, and the last word, placed to end
// exactly at n, rewrites a few bytes with what they already hold.
[[gnu::always_inline]] inline void rnc_copy_far(uint8_t* to, uint32_t distance, uint32_t n) {
    const uint8_t* from = to - distance;
    if (distance >= n) {
        rnc_move(to, from, n);
        return;
    }
    uint32_t i = 0;
    if (distance >= 16) {
        for (; i + 16 <= n; i += 16) {
            uint64_t a = rnc_load<uint64_t>(from + i), b = rnc_load<uint64_t>(from + i + 8);
            rnc_store(to + i, a);
            rnc_store(to + i + 8, b);
        }
    }
    for (; i + 8 <= n; i += 8) rnc_store(to + i, rnc_load<uint64_t>(from + i));
    if (i < n) rnc_store(to + n - 8, rnc_load<uint64_t>(from + n - 8));
}

// A match, as if copied byte by byte forwards: a distance shorter than the
// length repeats the last `distance` bytes.
[[gnu::always_inline]] inline void rnc_copy_match(uint8_t* to, uint32_t distance, uint32_t n) {
    if (distance >= 8) {
        rnc_copy_far(to, distance, n);
        return;
    }
    if (distance == 1) {
        std::memset(to, to[-1], n);
        return;
    }
    // The output repeats every `distance` bytes, so once `period` - distance
    // bytes are out, the rest may be copied from `period` behind, a multiple
    // of the distance of at least 8.
    uint32_t period = (8 + distance - 1) / distance * distance;
    uint32_t head = period - distance;
    const uint8_t* from = to - distance;
    uint32_t i = 0;
    for (; i < head && i < n; ++i) to[i] = from[i];
    if (i < n) rnc_copy_far(to + i, period, n - i);
}

// ---- Copies that may overshoot --------------------------------------------
// These write whole 16-byte (or 8-byte) words and so may write up to 31
// bytes past the `n` they are given (never more than 32 past `to`, or 15
// past the end); the caller has room there and rewrites or restores those
// bytes.

[[gnu::always_inline]] inline void rnc_copy16(uint8_t* to, const uint8_t* from) {
    rnc_store(to, rnc_load<__uint128_t>(from));
}

// A literal run, in 16-byte words from the first on, each read before it is
// written: right wherever `from` lies behind `to` or 16 bytes or more ahead
// of it. It reads and writes 32 bytes at least, so that a run of up to 32
// takes no branch.
[[gnu::always_inline]] inline void rnc_copy_literals_over(uint8_t* to, const uint8_t* from, uint32_t n) {
    rnc_copy16(to, from);
    rnc_copy16(to + 16, from + 16);
    for (uint32_t i = 32; i < n; i += 16) rnc_copy16(to + i, from + i);
}

// A match as if copied byte by byte forwards. Below 16 bytes of distance
// the match repeats a pattern shorter than a word: the pattern is made once
// in a register, then stored again and again at a step that keeps its
// phase, so that no load waits for a store just made.
// `from` is `to` - `distance`, as the caller has it at hand.
[[gnu::always_inline]] inline void rnc_copy_match_over(uint8_t* to, const uint8_t* from, uint32_t distance,
                                                       uint32_t n) {
    if (distance >= 16) [[likely]] {
        // 32 bytes at least, as the literals; then 32 more in one step.
        rnc_copy16(to, from);
        rnc_copy16(to + 16, from + 16);
        if (n > 32) {
            rnc_copy16(to + 32, from + 32);
            rnc_copy16(to + 48, from + 48);
            for (uint32_t i = 64; i < n; i += 16) rnc_copy16(to + i, from + i);
        }
    } else if (distance >= 8) {
        // The 16 bytes from `from` hold the pattern and then bytes not yet
        // written; each store's tail is written over by the next one, and the
        // last one's lies past the end.
        // Two stores cover 24 bytes at least, with no branch.
        __uint128_t pattern = rnc_load<__uint128_t>(from);
        rnc_store(to, pattern);
        rnc_store(to + distance, pattern);
        for (uint32_t i = 2 * distance; i < n; i += distance) rnc_store(to + i, pattern);
    } else if constexpr (std::endian::native == std::endian::big) {
        rnc_copy_match(to, distance, n);
    } else {
        // The pattern's bytes, repeated to fill a word, stored at the largest
        // multiple of the distance that a word holds.
        uint64_t pattern = rnc_load<uint64_t>(from) & ((uint64_t{1} << (8 * distance)) - 1);
        for (uint32_t shift = 8 * distance; shift < 64; shift *= 2) pattern |= pattern << shift;
        // Four stores cover 23 bytes at least, with no branch.
        uint32_t step = 8 / distance * distance;
        for (uint32_t i = 0; i < 4 * step; i += step) rnc_store(to + i, pattern);
        for (uint32_t i = 4 * step; i < n; i += step) rnc_store(to + i, pattern);
    }
}
