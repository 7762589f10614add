// SPDX-License-Identifier: GPL-2.0-or-later
// The lookup of a code table against its slots: at every index, an entry
// that is not RNC_SLOW must give the value and take the bits the slots
// themselves give, whatever bits follow; RNC_SLOW only where a code too long
// for the lookup, or no code at all, comes first.
#include "rnc/rnc_code_table.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <random>
#include <vector>

#include "rnc/rnc_bit_writer.h"

namespace {

// A table description as the stream gives it: the count, then the lengths.
std::vector<uint8_t> table_stream(std::initializer_list<uint32_t> lengths) {
    RncBitWriter w;
    start_bit_writer(w);
    write_bits(w, static_cast<uint32_t>(lengths.size()), 5);
    for (uint32_t length : lengths) write_bits(w, length, 4);
    write_bits(w, 0, 16);  // so that the reader's fetches stay within the bytes
    finish_bit_writer(w, 0);
    return w.bytes;
}

void read_table(RncCodeTable& table, std::initializer_list<uint32_t> lengths) {
    std::vector<uint8_t> bytes = table_stream(lengths);
    RncBitReader r = start_rnc_bit_reader(bytes.data(), static_cast<uint32_t>(bytes.size()));
    ASSERT_TRUE(read_rnc_code_table(r, table));
}

// The slots' answer for a 32-bit window: the value and the bits it took.
struct Decoded {
    uint32_t value;
    uint32_t bits;
};

Decoded decode_slowly(const RncCodeTable& table, uint32_t window) {
    uint8_t bytes[4] = {static_cast<uint8_t>(window), static_cast<uint8_t>(window >> 8),
                        static_cast<uint8_t>(window >> 16), static_cast<uint8_t>(window >> 24)};
    RncBitReader r = start_rnc_bit_reader(bytes, 4);
    RncSlowValue slow = decode_rnc_value_slowly(r, table);
    // Every word fetched holds 16 bits; those not on hand were taken.
    return {slow.value, 8 * slow.reader.next - slow.reader.avail};
}

// The first slot, in slot order, that the index's bits could begin.
const RncSlot* first_possible_slot(const RncCodeTable& table, uint32_t index) {
    for (const RncSlot& slot : table.slots) {
        uint32_t known = slot.length < RNC_LOOKUP_BITS ? slot.length : RNC_LOOKUP_BITS;
        if (((index ^ slot.code) & ((1u << known) - 1)) == 0) return &slot;
    }
    return nullptr;
}

// Answers how many indices hold RNC_SLOW.
int check_every_index(const RncCodeTable& table) {
    std::mt19937 random(7);
    int slow = 0;
    for (uint32_t index = 0; index < RNC_LOOKUP_SIZE; ++index) {
        uint32_t entry = table.lookup[index];
        if (entry & RNC_SLOW) {
            ++slow;
            const RncSlot* first = first_possible_slot(table, index);
            EXPECT_TRUE(first == nullptr || first->length > RNC_LOOKUP_BITS) << "index " << index;
            continue;
        }
        for (int round = 0; round < 8; ++round) {
            uint32_t window = index | static_cast<uint32_t>(random()) << RNC_LOOKUP_BITS;
            Decoded want = decode_slowly(table, window);
            EXPECT_EQ(rnc_entry_value(entry, window), want.value) << "index " << index;
            EXPECT_EQ(entry & 0xFF, want.bits) << "index " << index;
        }
    }
    return slow;
}

TEST(CodeTable, LookupAgreesWithTheSlotsAtEveryIndex) {
    struct Case {
        const char* name;
        std::initializer_list<uint32_t> earlier;  // a table read before, or none
        std::initializer_list<uint32_t> lengths;
        bool gaps;  // indices that no slot matches
    };
    const Case cases[] = {
        // Extra bits that fit beside the code, and those that do not.
        {"complete code", {}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 12}, false},
        {"short codes of long values", {}, {2, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 9, 9}, false},
        {"codes longer than the lookup", {}, {1, 2, 3, 4, 12, 12, 13, 14, 15, 15, 11, 11}, false},
        {"codes that collide", {}, {1, 1, 1, 2, 2}, false},
        {"gaps behind which an empty slot matches", {}, {3, 4, 5}, false},
        {"gaps where no slot matches", {}, {1, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15}, true},
        {"slots kept from an earlier table", {2, 2, 3, 3, 3, 4, 4, 5, 5, 5, 5, 6, 6, 6, 6, 6}, {1, 2}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RncCodeTable table;
        clear_rnc_code_table(table);
        if (c.earlier.size() != 0) read_table(table, c.earlier);
        read_table(table, c.lengths);
        int slow = check_every_index(table);
        // The lookup alone finds every index a short code begins.
        int long_codes = 0;
        for (const RncSlot& slot : table.slots) {
            if (slot.length > RNC_LOOKUP_BITS) ++long_codes;
        }
        if (!c.gaps && long_codes == 0) {
            EXPECT_EQ(slow, 0);
        }
        if (long_codes != 0 || c.gaps) {
            EXPECT_GT(slow, 0);
        }
    }
}

TEST(CodeTable, EmptyTableMatchesEverythingWithoutBits) {
    RncCodeTable table;
    clear_rnc_code_table(table);
    EXPECT_EQ(check_every_index(table), 0);
    EXPECT_EQ(table.lookup[0] & 0xFF, 0u);
}

}  // namespace
