// One of a chunk's three codes: the sixteen slots the stream describes, and
// a lookup by the next bits of the stream built from them.
#pragma once
#include <array>
#include <cstdint>

#include "resources/rnc_bit_reader.h"

struct RncSlot {
    uint16_t mask;
    uint16_t code;  // in stream order
    uint8_t length;  // 0: empty, matches any bits
    uint8_t symbol;
};

constexpr uint32_t RNC_LOOKUP_BITS = 10;
constexpr uint32_t RNC_LOOKUP_SIZE = 1u << RNC_LOOKUP_BITS;
// A lookup entry: the value's base (bits 0-15), the code's length (bits
// 16-20) and the bits of code and extra bits together (bits 21-25), or
// RNC_SLOW where a code longer than the lookup might match first.
constexpr uint32_t RNC_SLOW = 0x80000000u;
constexpr uint32_t RNC_NO_VALUE = 0xFFFFFFFFu;

struct RncCodeTable {
    // A table read anew overwrites slots from the first on; the ones behind
    // keep what an earlier chunk left there.
    std::array<RncSlot, 16> slots;
    std::array<uint32_t, RNC_LOOKUP_SIZE> lookup;
};

// All slots empty, as at the start of a file.
void clear_rnc_code_table(RncCodeTable& table);
// False when the stream announces more than 16 code lengths.
bool read_rnc_code_table(RncBitReader& r, RncCodeTable& table);

// The first slot, in slot order, whose code the next 16 bits begin with.
// The reader goes in and out by value, so that the caller's may stay in
// registers.
struct RncSlowValue {
    RncBitReader reader;
    uint32_t value;
};
RncSlowValue decode_rnc_value_slowly(RncBitReader r, const RncCodeTable& table);

// A value: symbols 0 and 1 stand for themselves, symbol s above them for
// 2^(s-1) plus s-1 extra bits. RNC_NO_VALUE when no slot matches.
[[gnu::always_inline]] inline uint32_t decode_rnc_value(RncBitReader& r, const RncCodeTable& table) {
    rnc_fill(r);
    uint32_t entry = table.lookup[r.bits & (RNC_LOOKUP_SIZE - 1)];
    if (entry & RNC_SLOW) [[unlikely]] {
        RncSlowValue slow = decode_rnc_value_slowly(r, table);
        r = slow.reader;
        return slow.value;
    }
    uint32_t length = entry >> 16 & 31;
    uint32_t total = entry >> 21 & 31;
    uint32_t base = entry & 0xFFFF;
    if (r.exact) [[unlikely]] {
        rnc_consume(r, length);
        return base + rnc_take(r, total - length);
    }
    uint32_t extra = static_cast<uint32_t>(r.bits & ((uint64_t{1} << total) - 1)) >> length;
    r.bits >>= total;
    r.avail -= total;
    return base + extra;
}
