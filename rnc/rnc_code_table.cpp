// SPDX-License-Identifier: GPL-2.0-or-later
#include "rnc/rnc_code_table.h"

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

// Where a slot's entries go: every index whose low `length` bits are
// `position`. A slot whose extra bits fit the lookup as well has one such
// place per extra value, each holding the value itself.
struct Place {
    uint32_t length;
    uint32_t position;  // of the first place, where there are several
    uint32_t entry;
    uint32_t count;  // one, or one per extra value
};

// The slots behind the first empty one are never reached: it matches any
// bits. An index holds the entry of the first slot that matches it; where a
// code too long for the lookup could match first, only the slots
// themselves can tell (RNC_SLOW), and so where no slot matches at all.
//
// Built from the shortest places up: the lookup of `length` bits doubled
// into one of `length` + 1 bits holds every shorter place already, and the
// places of that length go in beside them, each where no earlier slot holds
// the index. Mostly block copies, and one store per place.
void build_view(const std::array<RncSlot, 16>& slots, View v) {
    constexpr uint8_t NO_SLOT = 16;
    std::array<uint8_t, RNC_LOOKUP_SIZE> owner;  // by index: the slot whose entry it holds
    std::array<Place, 17> places;                // by slot
    uint32_t reachable = 0;
    while (reachable < 16 && slots[reachable].length != 0) ++reachable;
    uint32_t count = reachable < 16 ? reachable + 1 : 16;
    for (uint32_t i = 0; i < count; ++i) {
        const RncSlot& slot = slots[i];
        uint32_t extra = extra_bits_of(slot.symbol);
        uint32_t base = base_of(slot.symbol);
        uint32_t total = slot.length + extra;
        if (slot.length > v.bits) {
            places[i] = Place{v.bits, slot.code & ((1u << v.bits) - 1), RNC_SLOW, 1};
        } else if (total > v.bits) {
            places[i] = Place{slot.length, slot.code, entry_for(base, slot.length, total) | RNC_EXTRA, 1};
        } else {
            places[i] = Place{total, slot.code, entry_for(base, total, total), 1u << extra};
        }
    }
    v.lookup[0] = RNC_SLOW;
    owner[0] = NO_SLOT;
    for (uint32_t length = 0; length <= v.bits; ++length) {
        if (length > 0) {
            uint32_t half = 1u << (length - 1);
            std::memcpy(v.lookup + half, v.lookup, half * sizeof *v.lookup);
            std::memcpy(owner.data() + half, owner.data(), half);
        }
        for (uint32_t i = 0; i < count; ++i) {
            const Place& place = places[i];
            if (place.length != length) continue;
            // Extra value e stands above the code's own bits and adds e.
            uint32_t code_length = slots[i].length;
            for (uint32_t e = 0; e < place.count; ++e) {
                uint32_t position = place.position | e << code_length;
                if (owner[position] < i) continue;
                owner[position] = static_cast<uint8_t>(i);
                v.lookup[position] = place.entry + (e << 16);
            }
        }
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
    codes.empty_run_mask = 0;
    codes.empty_run_code = 1;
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
    codes.empty_run_mask = (1u << r) - 1;
    codes.empty_run_code = empty_run->code;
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
