// SPDX-License-Identifier: GPL-2.0-or-later
#include "resources/rnc_code_table.h"

#include <algorithm>

namespace {

uint16_t reverse_bits(uint16_t value, uint32_t length) {
    uint16_t reversed = 0;
    for (uint32_t i = 0; i < length; ++i) {
        reversed = static_cast<uint16_t>(reversed << 1 | (value & 1));
        value >>= 1;
    }
    return reversed;
}

constexpr uint32_t extra_bits_of(uint32_t symbol) { return symbol < 2 ? 0 : symbol - 1; }
constexpr uint32_t base_of(uint32_t symbol) { return symbol < 2 ? symbol : 1u << extra_bits_of(symbol); }

constexpr uint32_t entry_for(uint32_t value, uint32_t below_extra, uint32_t total) {
    return value << 16 | below_extra << 8 | total;
}

// Every index that begins with `code` (of `length` bits) gets the entry.
void fill_entries(RncCodeTable& table, uint32_t code, uint32_t length, uint32_t entry) {
    for (uint32_t p = code; p < RNC_LOOKUP_SIZE; p += 1u << length) table.lookup[p] = entry;
}

// A slot's entries; where its extra bits fit the lookup too, one entry per
// extra value, holding the value itself. As many stores either way.
void fill_slot(RncCodeTable& table, const RncSlot& slot) {
    uint32_t extra = extra_bits_of(slot.symbol);
    uint32_t base = base_of(slot.symbol);
    uint32_t total = slot.length + extra;
    if (total > RNC_LOOKUP_BITS) {
        fill_entries(table, slot.code, slot.length, entry_for(base, slot.length, total) | RNC_EXTRA);
        return;
    }
    for (uint32_t e = 0; e < 1u << extra; ++e) {
        fill_entries(table, slot.code | e << slot.length, total, entry_for(base + e, total, total));
    }
}

// Slots behind the first empty one are never reached: it matches any bits.
// Filling from the last reachable slot back to the first leaves each entry
// with the first slot that matches it; where a code too long for the lookup
// could match first, only the slots themselves can tell.
void build_lookup(RncCodeTable& table) {
    uint32_t reachable = 0;
    while (reachable < 16 && table.slots[reachable].length != 0) ++reachable;
    if (reachable < 16) {
        fill_slot(table, table.slots[reachable]);
    } else {
        table.lookup.fill(RNC_SLOW);
    }
    for (uint32_t i = reachable; i-- > 0;) {
        const RncSlot& slot = table.slots[i];
        if (slot.length > RNC_LOOKUP_BITS) {
            table.lookup[slot.code & (RNC_LOOKUP_SIZE - 1)] = RNC_SLOW;
            continue;
        }
        fill_slot(table, slot);
    }
}

}  // namespace

void clear_rnc_code_table(RncCodeTable& table) {
    table.slots.fill(RncSlot{0, 0, 0, 0});
    build_lookup(table);
}

// Canonical codes in order of length, then of symbol, from all zeros; codes
// that oversubscribe the code space simply collide.
bool read_rnc_code_table(RncBitReader& r, RncCodeTable& table) {
    uint32_t k = rnc_take(r, 5);
    if (k == 0) return true;
    if (k > 16) return false;
    std::array<uint8_t, 16> lengths{};
    for (uint32_t s = 0; s < k; ++s) lengths[s] = static_cast<uint8_t>(rnc_take(r, 4));
    uint16_t code_value = 0;
    uint32_t step = 0x8000;
    uint32_t slot = 0;
    for (uint32_t length = 1; length <= 16; ++length, step >>= 1) {
        for (uint32_t s = 0; s < k; ++s) {
            if (lengths[s] != length) continue;
            uint16_t top = static_cast<uint16_t>(code_value >> (16 - length));
            table.slots[slot++] = RncSlot{static_cast<uint16_t>((1u << length) - 1), reverse_bits(top, length),
                                          static_cast<uint8_t>(length), static_cast<uint8_t>(s)};
            code_value = static_cast<uint16_t>(code_value + step);
        }
    }
    build_lookup(table);
    return true;
}

RncSlowValue decode_rnc_value_slowly(RncBitReader r, const RncCodeTable& table) {
    uint32_t peek = static_cast<uint32_t>(r.bits & 0xFFFF);
    for (const RncSlot& slot : table.slots) {
        if ((peek & slot.mask) != slot.code) continue;
        rnc_consume(r, slot.length);
        if (slot.symbol < 2) return {r, slot.symbol};
        uint32_t extra_bits = slot.symbol - 1u;
        uint32_t extra = rnc_take(r, extra_bits);
        return {r, extra + (1u << extra_bits)};
    }
    return {r, RNC_NO_VALUE};
}
