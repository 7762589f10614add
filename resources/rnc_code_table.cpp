// SPDX-License-Identifier: GPL-2.0-or-later
#include "resources/rnc_code_table.h"

#include <algorithm>
#include <cstring>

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

// A lookup of `bits` index bits over the slots: the table's own, or a
// narrower one for where other bits stand before the code.
struct View {
    uint32_t* lookup;
    uint32_t bits;
};

// Every index: a few by hand, then the filled part copied over the rest,
// doubling, in a few block copies.
void fill_all(View v, uint32_t entry) {
    const uint32_t size = 1u << v.bits;
    uint32_t filled = size < 16 ? size : 16;
    for (uint32_t p = 0; p < filled; ++p) v.lookup[p] = entry;
    for (; filled < size; filled *= 2) std::memcpy(v.lookup + filled, v.lookup, filled * sizeof *v.lookup);
}

// Every index that begins with `code` (of `length` bits) gets the entry.
void fill_entries(View v, uint32_t code, uint32_t length, uint32_t entry) {
    if (length == 0) {
        fill_all(v, entry);  // an empty slot
        return;
    }
    for (uint32_t p = code; p < 1u << v.bits; p += 1u << length) v.lookup[p] = entry;
}

// A slot's entries; where its extra bits fit the lookup too, one entry per
// extra value, holding the value itself. As many stores either way.
void fill_slot(View v, const RncSlot& slot) {
    uint32_t extra = extra_bits_of(slot.symbol);
    uint32_t base = base_of(slot.symbol);
    uint32_t total = slot.length + extra;
    if (total > v.bits) {
        fill_entries(v, slot.code, slot.length, entry_for(base, slot.length, total) | RNC_EXTRA);
        return;
    }
    for (uint32_t e = 0; e < 1u << extra; ++e) {
        fill_entries(v, slot.code | e << slot.length, total, entry_for(base + e, total, total));
    }
}

// Slots behind the first empty one are never reached: it matches any bits.
// Filling from the last reachable slot back to the first leaves each entry
// with the first slot that matches it; where a code too long for the lookup
// could match first, only the slots themselves can tell.
void build_view(const std::array<RncSlot, 16>& slots, View v) {
    uint32_t reachable = 0;
    while (reachable < 16 && slots[reachable].length != 0) ++reachable;
    if (reachable < 16) {
        fill_slot(v, slots[reachable]);
    } else {
        fill_all(v, RNC_SLOW);
    }
    for (uint32_t i = reachable; i-- > 0;) {
        const RncSlot& slot = slots[i];
        if (slot.length > v.bits) {
            v.lookup[slot.code & ((1u << v.bits) - 1)] = RNC_SLOW;
            continue;
        }
        fill_slot(v, slot);
    }
}

void build_lookup(RncCodeTable& table) { build_view(table.slots, View{table.lookup.data(), RNC_LOOKUP_BITS}); }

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

// The indices that begin with the empty run's code (`r` bits) find the
// distance in the bits behind it: in a lookup of the distances narrower by
// `r` bits, built from the slots, so that a code longer than it sees is
// still known to come first where it may. Entries as the distance's,
// counting the run's code bits too; 24 bits at most in all, as any entry,
// so that the length still finds its bits in the window. Indices that
// another run slot takes first, or that no code reaches, keep RNC_SLOW:
// they take the usual way.
void join_rnc_empty_run_lookup(RncCodes& codes) {
    codes.empty_run_distances.fill(RNC_SLOW);
    const RncCodeTable& runs = codes.literal_runs;
    const RncSlot* empty_run = nullptr;
    for (const RncSlot& slot : runs.slots) {
        if (slot.length == 0) break;  // it matches anything: no slot behind it is reached
        if (slot.symbol == 0) {
            empty_run = &slot;
            break;
        }
    }
    if (empty_run == nullptr || empty_run->length >= RNC_LOOKUP_BITS) return;
    const uint32_t r = empty_run->length;
    const uint32_t expected = r << 8 | r;  // value 0, no extra bits
    std::array<uint32_t, RNC_LOOKUP_SIZE / 2> narrow;
    build_view(codes.distances.slots, View{narrow.data(), RNC_LOOKUP_BITS - r});
    for (uint32_t j = 0; j < RNC_LOOKUP_SIZE >> r; ++j) {
        uint32_t i = empty_run->code | j << r;
        uint32_t distance = narrow[j];
        uint32_t total = distance & 0xFF;
        if (runs.lookup[i] != expected || (distance & RNC_SLOW) || r + total > 24) continue;
        uint32_t below_extra = distance >> 8 & 0x7F;
        codes.empty_run_distances[i] = (distance & 0x7FFF0000u) | (below_extra + r) << 8 | (total + r);
    }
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
