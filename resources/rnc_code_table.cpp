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

constexpr uint32_t entry_for(uint32_t length, uint32_t symbol) {
    uint32_t extra = symbol < 2 ? 0 : symbol - 1;
    uint32_t base = symbol < 2 ? symbol : 1u << extra;
    return base | length << 16 | (length + extra) << 21;
}

// Slots behind the first empty one are never reached: it matches any bits.
// Filling from the last reachable slot back to the first leaves each entry
// with the first slot that matches it; where a code too long for the lookup
// could match first, only the slots themselves can tell.
void build_lookup(RncCodeTable& table) {
    uint32_t reachable = 0;
    while (reachable < 16 && table.slots[reachable].length != 0) ++reachable;
    uint32_t rest = reachable < 16 ? entry_for(0, table.slots[reachable].symbol) : RNC_SLOW;
    table.lookup.fill(rest);
    for (uint32_t i = reachable; i-- > 0;) {
        const RncSlot& slot = table.slots[i];
        if (slot.length > RNC_LOOKUP_BITS) {
            table.lookup[slot.code & (RNC_LOOKUP_SIZE - 1)] = RNC_SLOW;
            continue;
        }
        uint32_t entry = entry_for(slot.length, slot.symbol);
        for (uint32_t p = slot.code; p < RNC_LOOKUP_SIZE; p += 1u << slot.length) table.lookup[p] = entry;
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
            table.slots[slot++] = RncSlot{static_cast<uint16_t>((1u << length) - 1),
                                          reverse_bits(top, length), static_cast<uint8_t>(length),
                                          static_cast<uint8_t>(s)};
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
