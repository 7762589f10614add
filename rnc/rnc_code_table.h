// SPDX-License-Identifier: GPL-2.0-or-later
// One of a chunk's three codes: the sixteen slots the stream describes, and
// a lookup by the next bits of the stream built from them.
#pragma once
#include <array>
#include <cstdint>

#include "rnc/rnc_bit_reader.h"

struct RncSlot {
    uint16_t mask;
    uint16_t code;   // in stream order
    uint8_t length;  // 0: empty, matches any bits
    uint8_t symbol;
};

constexpr uint32_t RNC_LOOKUP_BITS = 9;
constexpr uint32_t RNC_LOOKUP_SIZE = 1u << RNC_LOOKUP_BITS;
// A lookup entry: the bits the value takes, code and extra bits together
// (bits 0-7), the bits below its extra bits (8-14) and the base the extra
// bits add to (16-30). Where code and extra bits both fit the lookup, the
// entry holds the value itself and counts the extra bits as code, so that
// nothing is left to add; elsewhere RNC_EXTRA is set. RNC_SLOW where a code
// longer than the lookup might match first. At most 24 bits in all: a code
// no longer than the lookup and up to 14 extra bits. Nine bits of lookup:
// the four lookups of a chunk then stay in a quarter of a core's first-level
// cache, and few codes of sixteen symbols are longer.
constexpr uint32_t RNC_SLOW = 0x80000000u;
constexpr uint32_t RNC_EXTRA = 0x8000u;
constexpr uint32_t RNC_NO_VALUE = 0xFFFFFFFFu;

struct RncCodeTable {
    // A table read anew overwrites slots from the first on; the ones behind
    // keep what an earlier chunk left there.
    std::array<RncSlot, 16> slots;
    std::array<uint32_t, RNC_LOOKUP_SIZE> lookup;
};

// The three codes of a chunk, by use. They start empty in every call and
// stay from one chunk to the next unless read anew.
struct RncCodes {
    RncCodeTable literal_runs;
    RncCodeTable distances;
    RncCodeTable lengths;
    // An empty literal run and the distance behind it in one step, where the
    // run's code and the distance's code both fit the lookup: entries as a
    // distance's, counting the run's code bits too; RNC_SLOW elsewhere.
    std::array<uint32_t, RNC_LOOKUP_SIZE> empty_run_distances;
    // The bits that begin with the empty run's code: (bits & mask) == code.
    // Never true where no such run can be joined (a code outside the mask).
    uint32_t empty_run_mask;
    uint32_t empty_run_code;
};

// The empty-run lookup, from the two lookups it joins: after either changes.
void join_rnc_empty_run_lookup(RncCodes& codes);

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

// The value an entry gives for the window `bits` (taken before the entry's
// bits are consumed).
[[gnu::always_inline]] inline uint32_t rnc_entry_value(uint32_t entry, uint64_t bits) {
    // In this form the compiler masks with the entry's low byte itself,
    // where the processor can.
    uint8_t total = static_cast<uint8_t>(entry);
    uint64_t taken = bits & ((uint64_t{1} << total) - 1);
    return (entry >> 16) + static_cast<uint32_t>(taken >> (entry >> 8 & 63));
}

// A value: symbols 0 and 1 stand for themselves, symbol s above them for
// 2^(s-1) plus s-1 extra bits. RNC_NO_VALUE when no slot matches. The exact
// reader consumes code and extra bits apart, as the plain one does, so it
// takes the slots' way.
[[gnu::always_inline]] inline uint32_t decode_rnc_value(RncBitReader& r, const RncCodeTable& table) {
    rnc_fill(r);
    uint32_t entry = table.lookup[r.bits & (RNC_LOOKUP_SIZE - 1)];
    if ((entry & RNC_SLOW) || r.exact) [[unlikely]] {
        RncSlowValue slow = decode_rnc_value_slowly(r, table);
        r = slow.reader;
        return slow.value;
    }
    uint32_t value = rnc_entry_value(entry, r.bits);
    r.bits >>= entry & 0xFF;
    r.avail -= entry & 0xFF;
    return value;
}
