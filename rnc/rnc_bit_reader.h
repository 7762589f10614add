// SPDX-License-Identifier: GPL-2.0-or-later
// The unpacker's bit reader. The packed stream is a run of 16-bit
// little-endian words, least significant bit first, with literal bytes
// standing exactly where the next word would be fetched. The plain reader
// holds 16 to 31 bits and fetches one word whenever it drops below 16; this
// one fetches up to three words at once into 64 bits, and can always tell
// which word the plain reader would have loaded last, so literal runs and
// the bits behind them come out the same. Inline: these run for every code.
#pragma once
#include <bit>
#include <cstdint>
#include <cstring>

struct RncBitReader {
    const uint8_t* input;
    uint32_t size;   // the packed size: bytes behind it read as zero
    uint64_t bits;   // bit 0 is the next bit of the stream; bits above `avail` are 0
    uint32_t avail;  // at least 16 between operations
    uint32_t next;   // offset of the next word to fetch
    // Fetch as the plain reader does, one word at the moment it is needed:
    // for in-place data whose output has come close to bytes fetched ahead.
    bool exact;
};

[[gnu::always_inline]] inline uint64_t rnc_word_at(const RncBitReader& r, uint32_t offset) {
    uint64_t low = offset < r.size ? r.input[offset] : 0;
    uint64_t high = offset + 1 < r.size ? r.input[offset + 1] : 0;
    return low | high << 8;
}

inline RncBitReader start_rnc_bit_reader(const uint8_t* input, uint32_t size) {
    RncBitReader r{input, size, 0, 16, 2, false};
    r.bits = rnc_word_at(r, 0);
    return r;
}

// The plain reader's bit count and the offset of the word it loaded last:
// it holds the same bits, less the whole words fetched ahead.
[[gnu::always_inline]] inline uint32_t rnc_plain_count(const RncBitReader& r) { return 16 + (r.avail & 15); }

[[gnu::always_inline]] inline uint32_t rnc_plain_position(const RncBitReader& r) {
    return r.next - 2 - (r.avail - rnc_plain_count(r)) / 8;
}

// At least 48 bits on hand, in whole words. No-op for the exact reader,
// which refills as it consumes.
[[gnu::always_inline]] inline void rnc_fill(RncBitReader& r) {
    if (r.exact) return;
    uint32_t words = (63 - r.avail) >> 4;
    uint64_t fetched;
    if (uint64_t{r.next} + 8 <= r.size) {
        std::memcpy(&fetched, r.input + r.next, 8);
        if constexpr (std::endian::native == std::endian::big) fetched = __builtin_bswap64(fetched);
    } else {
        fetched = rnc_word_at(r, r.next) | rnc_word_at(r, r.next + 2) << 16 | rnc_word_at(r, r.next + 4) << 32;
    }
    r.bits |= (fetched & ((uint64_t{1} << (16 * words)) - 1)) << (r.avail & 63);
    r.avail += 16 * words;
    r.next += 2 * words;
}

[[gnu::always_inline]] inline void rnc_consume(RncBitReader& r, uint32_t n) {
    r.bits >>= n;
    r.avail -= n;
    if (r.exact && r.avail < 16) {
        r.bits |= rnc_word_at(r, r.next) << r.avail;
        r.avail += 16;
        r.next += 2;
    }
}

// 0 to 16 bits.
[[gnu::always_inline]] inline uint32_t rnc_take(RncBitReader& r, uint32_t n) {
    rnc_fill(r);
    uint32_t value = static_cast<uint32_t>(r.bits & ((uint64_t{1} << n) - 1));
    rnc_consume(r, n);
    return value;
}

// From here on fetch as the plain reader: drop the words fetched ahead.
inline void make_rnc_reader_exact(RncBitReader& r) {
    uint32_t count = rnc_plain_count(r);
    uint32_t position = rnc_plain_position(r);
    r.bits &= (uint64_t{1} << count) - 1;
    r.avail = count;
    r.next = position + 2;
    r.exact = true;
}

// The literal bytes stood where the plain reader loaded its last word, so
// that word held no bits: drop it and go on behind the bytes.
[[gnu::always_inline]] inline void rnc_skip_literals(RncBitReader& r, uint32_t length) {
    uint32_t count = rnc_plain_count(r);
    uint32_t position = rnc_plain_position(r);
    r.bits &= (uint64_t{1} << (count - 16)) - 1;
    r.avail = count - 16;
    r.next = position + length;
    if (r.exact) {
        r.bits |= rnc_word_at(r, r.next) << r.avail;
        r.avail += 16;
        r.next += 2;
    } else {
        rnc_fill(r);
    }
}
