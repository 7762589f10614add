// SPDX-License-Identifier: GPL-2.0-or-later
#include "rnc/rnc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "rnc/rnc_bit_writer.h"
#include "rnc/rnc_test_streams.h"

namespace {

const Bytes WORKED_EXAMPLE = {0x52, 0x4E, 0x43, 0x01, 0x00, 0x00, 0x00, 0x0C, 0x00, 0x00, 0x00,
                              0x0F, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x8C, 0x80, 0x18, 0x00,
                              0x41, 0x00, 0x20, 0x04, 0x00, 0xC6, 0x61, 0x62, 0x63, 0x00, 0x00};

Bytes bytes_of(std::string_view text) { return Bytes(text.begin(), text.end()); }

// Hand-made packed streams. Codes are written as the reader meets their
// bits ("10": first a 1, then a 0); values' extra bits as numbers.
struct Stream {
    RncBitWriter w;
    Stream() {
        start_bit_writer(w);
        write_bits(w, 0, 2);
    }
    Stream& table(std::initializer_list<uint8_t> lengths) {
        write_bits(w, static_cast<uint32_t>(lengths.size()), 5);
        for (uint8_t length : lengths) write_bits(w, length, 4);
        return *this;
    }
    Stream& bits(uint32_t value, uint32_t count) {
        write_bits(w, value, count);
        return *this;
    }
    Stream& code(std::string_view in_order) {
        for (char c : in_order) write_bits(w, c == '1', 1);
        return *this;
    }
    Stream& literals(std::string_view text) {
        write_literals(w, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
        return *this;
    }
    Bytes file(uint32_t unpacked, uint8_t leeway = 0, uint8_t chunks = 1) {
        finish_bit_writer(w, unpacked);
        Bytes f = header(unpacked, static_cast<uint32_t>(w.bytes.size()), leeway, chunks);
        f.insert(f.end(), w.bytes.begin(), w.bytes.end());
        return f;
    }
};

// One literal run of `text` (at most 15 bytes; value coding: symbol 4 holds
// 8 to 15, symbol 3 holds 4 to 7 and so on), tables unused for matches.
Stream literal_chunk(Stream s, std::string_view text) {
    uint32_t n = static_cast<uint32_t>(text.size());
    uint32_t symbol = n < 2 ? n : std::bit_width(n);
    std::initializer_list<uint8_t> lone[] = {{1}, {0, 1}, {0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 0, 1}};
    s.table(lone[symbol]).bits(0, 5).bits(0, 5).bits(1, 16).code("0");
    if (symbol >= 2) s.bits(n - (1u << (symbol - 1)), symbol - 1);
    return s.literals(text);
}

struct Unpacked {
    uint32_t result;
    Bytes buffer;  // `capacity` bytes and a guard behind them
};

constexpr size_t GUARD = 8;

void expect_guard_intact(const Unpacked& u, size_t capacity, uint8_t fill) {
    EXPECT_TRUE(std::all_of(u.buffer.begin() + capacity, u.buffer.end(), [fill](uint8_t b) { return b == fill; }))
        << "written beyond the capacity";
}

Unpacked unpack_separately(const Bytes& file, uint32_t capacity, uint8_t fill = 0xAA) {
    Unpacked u{0, Bytes(capacity + GUARD, fill)};
    u.result = unpack_rnc(file.data(), static_cast<uint32_t>(file.size()), u.buffer.data(), capacity);
    expect_guard_intact(u, capacity, fill);
    return u;
}

// The packed file at the start of a buffer of `capacity` bytes.
Unpacked unpack_in_place(const Bytes& file, uint32_t capacity, uint8_t fill = 0xAA) {
    EXPECT_GE(capacity, file.size());
    Unpacked u{0, Bytes(capacity + GUARD, fill)};
    std::copy(file.begin(), file.end(), u.buffer.begin());
    u.result = unpack_rnc(u.buffer.data(), static_cast<uint32_t>(file.size()), u.buffer.data(), capacity);
    expect_guard_intact(u, capacity, fill);
    return u;
}

std::string text_of(const Bytes& b, size_t n) {
    return std::string(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(n));
}

TEST(Unpacker, WorkedExampleIntoSeparateBufferAndInPlace) {
    Unpacked apart = unpack_separately(WORKED_EXAMPLE, 12);
    EXPECT_EQ(apart.result, 12u);
    EXPECT_EQ(text_of(apart.buffer, 12), "abcabcabcabc");

    Unpacked in_place = unpack_in_place(WORKED_EXAMPLE, 33);
    EXPECT_EQ(in_place.result, 12u);
    EXPECT_EQ(text_of(in_place.buffer, 12), "abcabcabcabc");
}

TEST(Unpacker, HeaderFieldsAreBigEndian) {
    RncHeader h;
    Bytes f = header(0x01020304, 0x05060708, 200, 0);
    f[12] = 0xAB, f[13] = 0xCD, f[14] = 0x12, f[15] = 0x34;
    ASSERT_TRUE(read_rnc_header(f.data(), 18, &h));
    EXPECT_EQ(h.unpacked_size, 0x01020304u);
    EXPECT_EQ(h.packed_size, 0x05060708u);
    EXPECT_EQ(h.unpacked_crc, 0xABCD);
    EXPECT_EQ(h.packed_crc, 0x1234);
    EXPECT_EQ(h.leeway, 200);
    EXPECT_EQ(h.chunk_count, 0);
    EXPECT_FALSE(read_rnc_header(f.data(), 17, &h));
}

TEST(Unpacker, DataWithoutSignatureAreLeftAlone) {
    Bytes method_two = WORKED_EXAMPLE;
    method_two[3] = 2;
    for (const Bytes& data : {bytes_of("Plain text, not packed at all."), method_two, bytes_of("RN")}) {
        Bytes buffer = data;
        buffer.resize(data.size() + 256, 0x55);
        Bytes before = buffer;
        EXPECT_EQ(unpack_rnc(buffer.data(), static_cast<uint32_t>(data.size()), buffer.data(),
                             static_cast<uint32_t>(buffer.size())),
                  0u);
        EXPECT_EQ(buffer, before);
        Unpacked apart = unpack_separately(data, 64);
        EXPECT_EQ(apart.result, 0u);
        EXPECT_EQ(apart.buffer, Bytes(64 + GUARD, 0xAA));
    }
}

TEST(Unpacker, ChunkCountZeroMeans256Chunks) {
    Stream s;
    Bytes expected;
    for (int i = 0; i < 256; ++i) {
        std::string byte(1, static_cast<char>(i));
        s = literal_chunk(std::move(s), byte);
        expected.push_back(static_cast<uint8_t>(i));
    }
    Bytes file = s.file(256, 0, 0);
    Unpacked u = unpack_separately(file, 256);
    EXPECT_EQ(u.result, 256u);
    EXPECT_EQ(Bytes(u.buffer.begin(), u.buffer.begin() + 256), expected);
}

// Chunk 1 builds all three tables; chunk 2 rebuilds only the literal-run
// table with a single slot and sends k = 0 for the others, so its match uses
// chunk 1's tables, and the bits "11" find chunk 1's third slot (symbol 2)
// behind the rebuilt first one.
TEST(Unpacker, TablesAndSlotsOfEarlierChunksAreKept) {
    Stream s;
    // clang-format off
    s.table({1, 2, 2})         // symbol 0 "0", symbol 1 "10", symbol 2 "11"
        .table({1})            // distance value 0: distance 1
        .table({0, 0, 0, 1})   // length values 4..7: lengths 6..9
        .bits(2, 16)
        .code("10").literals("a")         // run 1
        .code("0").code("0").bits(0, 2)   // distance 1, length 6
        .code("0");                       // run 0
    s.table({0, 1})            // symbol 1 "0" in slot 0; slots 1 and 2 stay
        .bits(0, 5).bits(0, 5)
        .bits(2, 16)
        .code("11").bits(0, 1).literals("bc")  // run 2 through the kept slot
        .code("0").code("0").bits(3, 2)        // distance 1, length 9
        .code("11").bits(1, 1).literals("def"); // run 3
    // clang-format on
    Bytes file = s.file(21, 0, 2);
    Unpacked u = unpack_separately(file, 21);
    EXPECT_EQ(u.result, 21u);
    EXPECT_EQ(text_of(u.buffer, 21), std::string(7, 'a') + "b" + std::string(10, 'c') + "def");
}

TEST(Unpacker, ShortDistanceRepeatsTheLastBytes) {
    Stream s;
    s.table({1, 1}).table({1}).table({0, 0, 1}).bits(2, 16);
    s.code("1").literals("x").code("0").code("0").bits(1, 1).code("0");  // distance 1, length 5
    Unpacked u = unpack_separately(s.file(6), 6);
    EXPECT_EQ(u.result, 6u);
    EXPECT_EQ(text_of(u.buffer, 6), "xxxxxx");
}

// A table of one unused symbol has no slot filled: the empty first slot
// answers symbol 0 without consuming a bit, so the next chunk follows on.
TEST(Unpacker, EmptySlotMatchesWithoutConsumingBits) {
    Stream s;
    s.table({0}).bits(0, 5).bits(0, 5).bits(1, 16);
    s = literal_chunk(std::move(s), "hi");
    Unpacked u = unpack_separately(s.file(2, 0, 2), 2);
    EXPECT_EQ(u.result, 2u);
    EXPECT_EQ(text_of(u.buffer, 2), "hi");
}

// With leeway 255 the packed data move up to end at U + 255; one byte more
// than that must exist, one less is refused before anything is written.
TEST(Unpacker, LeewayDecidesTheRoomNeededInPlace) {
    const std::string text = "twenty bytes of text";
    Stream s;
    s.table({0, 0, 0, 0, 0, 1}).bits(0, 5).bits(0, 5).bits(1, 16).code("0").bits(4, 4);
    s.literals(text);
    Bytes file = s.file(20, 255);
    struct Case {
        uint32_t capacity;
        bool fits;
    };
    for (Case c : {Case{276, true}, Case{275, true}, Case{274, false}}) {
        SCOPED_TRACE(c.capacity);
        Unpacked u = unpack_in_place(file, c.capacity, 0xEE);
        if (c.fits) {
            EXPECT_EQ(u.result, 20u);
            EXPECT_EQ(text_of(u.buffer, 20), text);
            EXPECT_EQ(u.buffer[275], 0xEE);
            // The moved data begin where they now stand: U + 255 - packed size.
            size_t packed = file.size() - RNC_HEADER_SIZE;
            EXPECT_TRUE(std::equal(file.begin() + RNC_HEADER_SIZE, file.end(), u.buffer.begin() + 275 - packed));
        } else {
            Bytes untouched(c.capacity + GUARD, 0xEE);
            std::copy(file.begin(), file.end(), untouched.begin());
            EXPECT_EQ(u.result, RNC_FAILED);
            EXPECT_EQ(u.buffer, untouched);
        }
    }
}

// The output ends before the packed data begin, so it cannot overrun them:
// however large the leeway, they stay where they are and no room is asked
// for them.
TEST(Unpacker, OutputThatEndsBeforeThePackedDataLeavesThemInPlace) {
    Bytes file = WORKED_EXAMPLE;
    file[16] = 255;
    Bytes arena(12 + file.size(), 0xAA);
    std::copy(file.begin(), file.end(), arena.begin() + 12);
    EXPECT_EQ(unpack_rnc(arena.data() + 12, static_cast<uint32_t>(file.size()), arena.data(), 12), 12u)
        << "a destination just below the source";
    EXPECT_EQ(text_of(arena, 12), "abcabcabcabc");
    EXPECT_TRUE(std::equal(file.begin(), file.end(), arena.begin() + 12));

    Unpacked over_header = unpack_in_place(file, 33);
    EXPECT_EQ(over_header.result, 12u) << "twelve bytes over the header";
    EXPECT_EQ(text_of(over_header.buffer, 12), "abcabcabcabc");
}

TEST(Unpacker, MalformedStreamsFail) {
    struct Case {
        const char* what;
        Bytes file;
        uint32_t capacity;
    };
    Stream too_many_lengths;
    too_many_lengths.bits(17, 5);
    Stream no_slot_matches;  // sixteen 5-bit codes all begin with a 0
    no_slot_matches.table({5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5}).bits(0, 5).bits(0, 5);
    no_slot_matches.bits(1, 16).code("1");
    Stream run_past_output = literal_chunk(Stream{}, "abcdef");
    Stream match_past_output;
    match_past_output.table({1, 1}).table({1}).table({0, 0, 1}).bits(2, 16);
    match_past_output.code("1").literals("x").code("0").code("0").bits(1, 1).code("0");
    Stream match_before_start;
    match_before_start.table({1}).table({1}).table({1}).bits(2, 16).code("0").code("0").code("0");
    match_before_start.code("0");
    Stream run_past_input;
    run_past_input.table({0, 0, 0, 0, 1}).bits(0, 5).bits(0, 5).bits(1, 16).code("0").bits(7, 3);
    run_past_input.literals("abc");
    const Case cases[] = {
        {"more than 16 code lengths", too_many_lengths.file(4), 64},
        {"no slot matches", no_slot_matches.file(4), 64},
        {"literal run beyond the unpacked size", run_past_output.file(5), 64},
        {"match beyond the unpacked size", match_past_output.file(5), 64},
        {"match before the start", match_before_start.file(2), 64},
        {"literal run beyond the packed data", run_past_input.file(15), 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(unpack_separately(c.file, c.capacity).result, RNC_FAILED);
        EXPECT_EQ(unpack_in_place(c.file, c.capacity + 256).result, RNC_FAILED);
    }
}

TEST(Unpacker, StreamThatEndsEarlyFails) {
    Bytes claims_more = WORKED_EXAMPLE;
    claims_more[7] = 13;
    Unpacked u = unpack_separately(claims_more, 13);
    EXPECT_EQ(u.result, RNC_FAILED);
    EXPECT_EQ(text_of(u.buffer, 12), "abcabcabcabc");
    EXPECT_EQ(u.buffer[12], 0xAA);
}

TEST(Unpacker, MissingBytesAndMissingRoomAreRefusedUntouched) {
    struct Case {
        const char* what;
        uint32_t source_size;
        uint32_t capacity;
    };
    const Case cases[] = {
        {"packed data cut short", 32, 12},
        {"header cut short", 17, 12},
        {"destination too small", 33, 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes out(16, 0xAA);
        EXPECT_EQ(unpack_rnc(WORKED_EXAMPLE.data(), c.source_size, out.data(), c.capacity), RNC_FAILED);
        EXPECT_EQ(out, Bytes(16, 0xAA));
    }
}

// The worked example's last word (packed offsets 13 and 14) is zero; left
// out of the packed size, it must still read as zero however the bytes
// behind the packed data look.
TEST(Unpacker, FetchBeyondThePackedDataReadsZero) {
    Bytes file = WORKED_EXAMPLE;
    file[11] = 13;
    file[31] = file[32] = 0xFF;
    Bytes out(12);
    EXPECT_EQ(unpack_rnc(file.data(), 31, out.data(), 12), 12u);
    EXPECT_EQ(text_of(out, 12), "abcabcabcabc");
}

// Garbage behind a sound header, and packed files with bytes flipped, must
// unpack or fail without touching memory outside the two buffers.
TEST(Unpacker, DamagedDataStayWithinTheirBuffers) {
    std::mt19937 random(2024);
    Stream s;
    s.table({1, 1}).table({1}).table({0, 0, 1}).bits(3, 16);
    s.code("1").literals("x").code("0").code("0").bits(1, 1);
    s.code("1").literals("y").code("0").code("0").bits(0, 1).code("0");
    const Bytes sound = s.file(11, 3);
    ASSERT_EQ(text_of(unpack_separately(sound, 11).buffer, 11), "xxxxxxyyyyy");
    for (int round = 0; round < 2000; ++round) {
        Bytes file;
        if (round % 2 == 0) {
            file = sound;
            for (int flips = 1 + round % 5; flips > 0; --flips) {
                file[RNC_HEADER_SIZE + random() % (file.size() - RNC_HEADER_SIZE)] ^=
                    static_cast<uint8_t>(1u << random() % 8);
            }
        } else {
            uint32_t packed = random() % 64;
            file = header(random() % 300, packed, static_cast<uint8_t>(random()),
                          static_cast<uint8_t>(random() % 4));
            for (uint32_t i = 0; i < packed; ++i) file.push_back(static_cast<uint8_t>(random()));
        }
        RncHeader h{};
        ASSERT_TRUE(read_rnc_header(file.data(), static_cast<uint32_t>(file.size()), &h));
        uint32_t room = h.unpacked_size + 256;
        for (uint32_t r : {unpack_separately(file, h.unpacked_size).result,
                           unpack_in_place(file, std::max<uint32_t>(room, file.size())).result}) {
            EXPECT_TRUE(r == h.unpacked_size || r == RNC_FAILED) << r;
        }
    }
}

}  // namespace
