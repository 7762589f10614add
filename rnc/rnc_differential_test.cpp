// SPDX-License-Identifier: GPL-2.0-or-later
// The unpacker against the plain one it replaced: one slot searched after
// the other, 16 bits fetched at a time, matches copied byte by byte. On
// every stream, sound or damaged, separate or in place, both must give the
// same result and leave the same bytes in every buffer.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "rnc/rnc.h"
#include "rnc/rnc_bit_writer.h"
#include "rnc/rnc_fast_commands.h"
#include "rnc/rnc_huffman.h"
#include "rnc/rnc_pack.h"
#include "rnc/rnc_test_oracle.h"
#include "rnc/rnc_test_streams.h"

namespace {

// ---- Running both -----------------------------------------------------------

// Buffers of exactly the size the call is given, so that the sanitizer
// build sees any access beyond them.
struct Buffer {
    std::unique_ptr<uint8_t[]> bytes;
    explicit Buffer(uint32_t n) : bytes(new uint8_t[n ? n : 1]) {}
};

struct Tally {
    int cases = 0;
    int unpacked = 0;  // cases where the oracle succeeded
    int stale = 0;     // in-place cases where the oracle read bytes it had written
};

// Both run on the same buffers, one after the other: where the buffers lie
// decides whether the packed data move, so both must see the same places.
// `source_size` bytes of `file` stand in the source (fewer than it holds: a
// cut-off read).
void compare_separately(const Bytes& file, uint32_t source_size, uint32_t capacity, Tally& tally) {
    Buffer source(source_size), out(capacity);
    std::copy(file.begin(), file.begin() + source_size, source.bytes.get());
    std::fill_n(out.bytes.get(), capacity, 0xA5);
    uint32_t expected = plain::unpack_rnc(source.bytes.get(), source_size, out.bytes.get(), capacity);
    Bytes theirs(out.bytes.get(), out.bytes.get() + capacity);
    std::fill_n(out.bytes.get(), capacity, 0xA5);
    uint32_t got = unpack_rnc(source.bytes.get(), source_size, out.bytes.get(), capacity);
    ++tally.cases;
    tally.unpacked += expected != 0 && expected != RNC_FAILED;
    ASSERT_EQ(got, expected) << "separate, source " << source_size << ", capacity " << capacity;
    ASSERT_TRUE(std::equal(theirs.begin(), theirs.end(), out.bytes.get()))
        << "separate, source " << source_size << ", capacity " << capacity;
    ASSERT_TRUE(std::equal(file.begin(), file.begin() + source_size, source.bytes.get()))
        << "the source was written to";
}

void compare_in_place(const Bytes& file, uint32_t source_size, uint32_t capacity, Tally& tally) {
    capacity = std::max(capacity, source_size);
    Buffer buffer(capacity);
    auto load = [&] {
        std::fill_n(buffer.bytes.get(), capacity, 0x5A);
        std::copy(file.begin(), file.begin() + source_size, buffer.bytes.get());
    };
    load();
    uint64_t stale_before = plain::stale_reads;
    uint32_t expected = plain::unpack_rnc(buffer.bytes.get(), source_size, buffer.bytes.get(), capacity);
    Bytes theirs(buffer.bytes.get(), buffer.bytes.get() + capacity);
    load();
    uint32_t got = unpack_rnc(buffer.bytes.get(), source_size, buffer.bytes.get(), capacity);
    ++tally.cases;
    tally.unpacked += expected != 0 && expected != RNC_FAILED;
    tally.stale += plain::stale_reads != stale_before;
    ASSERT_EQ(got, expected) << "in place, source " << source_size << ", capacity " << capacity;
    ASSERT_TRUE(std::equal(theirs.begin(), theirs.end(), buffer.bytes.get()))
        << "in place, source " << source_size << ", capacity " << capacity;
}

uint32_t unpacked_size_of(const Bytes& file) {
    return file.size() >= 8 ? plain::big_endian_32(file.data() + 4) : 0;
}

// Separate buffers of the exact size and a little more or less; in place
// with the room the header asks for, the usual 256 bytes more, and less.
void compare_everywhere(const Bytes& file, std::mt19937& random, Tally& tally) {
    uint32_t size = static_cast<uint32_t>(file.size());
    uint32_t unpacked = std::min<uint32_t>(unpacked_size_of(file), 1u << 20);
    uint32_t leeway = file.size() > 16 ? file[16] : 0;
    for (uint32_t capacity :
         {unpacked, unpacked + 1 + static_cast<uint32_t>(random() % 64), unpacked - std::min(unpacked, 1u)}) {
        compare_separately(file, size, capacity, tally);
    }
    for (uint32_t capacity :
         {unpacked + leeway, unpacked + 256, unpacked + leeway - std::min(unpacked + leeway, 1u),
          size + static_cast<uint32_t>(random() % 32)}) {
        compare_in_place(file, size, capacity, tally);
    }
}

// ---- Streams ------------------------------------------------------------------

// Data of several kinds, so that the packer's output holds long and short
// literal runs, distances of 1 to 8 and far ones, long and short matches.
Bytes sample_data(std::mt19937& random) {
    uint32_t size = 1 + random() % 6000;
    Bytes b;
    while (b.size() < size) {
        uint32_t piece = 1 + random() % 300;
        switch (random() % 5) {
        case 0:  // noise
            for (uint32_t i = 0; i < piece; ++i) b.push_back(static_cast<uint8_t>(random()));
            break;
        case 1: {  // a short period repeated
            uint32_t period = 1 + random() % 9;
            size_t start = b.size();
            for (uint32_t i = 0; i < piece; ++i) {
                b.push_back(i < period || b.size() - period < start ? static_cast<uint8_t>(random())
                                                                    : b[b.size() - period]);
            }
            break;
        }
        case 2:  // an earlier stretch again
            if (!b.empty()) {
                size_t from = random() % b.size();
                for (uint32_t i = 0; i < piece; ++i) b.push_back(b[from + i]);
            }
            break;
        case 3:  // a run of one byte
            b.insert(b.end(), piece, static_cast<uint8_t>(random()));
            break;
        default:  // few distinct bytes
            for (uint32_t i = 0; i < piece; ++i) b.push_back(static_cast<uint8_t>('a' + random() % 4));
        }
    }
    b.resize(size);
    return b;
}

// Damage of one kind to a packed file.
Bytes damaged(Bytes file, std::mt19937& random) {
    size_t body = file.size() - RNC_HEADER_SIZE;
    switch (random() % 6) {
    case 0:
    case 1:
        for (uint32_t flips = 1 + random() % 4; flips > 0 && body > 0; --flips) {
            file[RNC_HEADER_SIZE + random() % body] ^= static_cast<uint8_t>(1u << random() % 8);
        }
        break;
    case 2:  // a stretch of noise
        for (uint32_t i = 0, at = static_cast<uint32_t>(random() % (body + 1)); i < 8 && at + i < body; ++i) {
            file[RNC_HEADER_SIZE + at + i] = static_cast<uint8_t>(random());
        }
        break;
    case 3:  // the file cut short
        file.resize(RNC_HEADER_SIZE + random() % (body + 1));
        break;
    case 4:  // header fields that lie
        file[4 + random() % 8] ^= static_cast<uint8_t>(1u << random() % 8);
        break;
    default:  // another leeway or chunk count
        file[16 + random() % 2] = static_cast<uint8_t>(random());
    }
    return file;
}

// A table of one of several kinds: a sound code (at times with long codes),
// lengths at random (codes that collide or leave gaps), none (the table of
// the last chunk stays) or too many lengths.
RncLengths write_random_table(RncBitWriter& w, std::mt19937& random, const RncLengths& before) {
    RncLengths lengths{};
    uint32_t k = 1 + random() % 16;
    switch (random() % 8) {
    case 0: write_bits(w, 0, 5); return before;
    case 1: write_bits(w, 17 + random() % 15, 5); return before;
    case 2:
    case 3:
        for (uint32_t s = 0; s < k; ++s) lengths[s] = static_cast<uint8_t>(random() % 17 % 16);
        break;
    default: {
        RncFrequencies frequencies{};
        bool skewed = random() % 2;
        for (uint32_t s = 0; s < k; ++s) {
            frequencies[s] = skewed ? 1u << (random() % 20) : random() % 100;
        }
        if (std::all_of(frequencies.begin(), frequencies.end(), [](uint32_t f) { return f == 0; })) {
            frequencies[random() % k] = 1;
        }
        lengths = rnc_code_lengths(frequencies);
    }
    }
    write_bits(w, k, 5);
    for (uint32_t s = 0; s < k; ++s) write_bits(w, lengths[s], 4);
    // Slots the earlier table filled behind these stay, and codes may use them.
    return lengths;
}

// A value written with a symbol of the table (a small one more often), or
// random bits when the table has no codes.
uint32_t write_value(RncBitWriter& w, std::mt19937& random, const RncLengths& lengths, uint32_t cap) {
    std::array<uint16_t, 16> codes = rnc_stream_codes(lengths);
    uint32_t symbols[16];
    uint32_t n = 0;
    for (uint32_t s = 0; s < 16; ++s) {
        if (lengths[s] != 0 && (s < 2 || (1u << (s - 1)) <= cap)) symbols[n++] = s;
    }
    if (n == 0) {
        write_bits(w, random() & 0xFF, 8);
        return 0;
    }
    uint32_t s = symbols[random() % 2 ? 0 : random() % n];
    write_bits(w, codes[s], lengths[s]);
    if (s < 2) return s;
    uint32_t extra = random() & ((1u << (s - 1)) - 1);
    write_bits(w, extra, s - 1);
    return (1u << (s - 1)) + extra;
}

// Chunks of tables of every kind and commands written with them: deep
// enough to reach far into a stream, odd enough to reach every slow path.
Bytes random_stream(std::mt19937& random) {
    RncBitWriter w;
    start_bit_writer(w);
    write_bits(w, random() & 3, 2);
    uint32_t chunks = 1 + random() % 4;
    std::array<RncLengths, 3> tables{};
    uint64_t produced = 0;
    for (uint32_t c = 0; c < chunks; ++c) {
        for (RncLengths& t : tables) t = write_random_table(w, random, t);
        uint32_t commands = 1 + random() % 40;
        write_bits(w, commands, 16);
        for (uint32_t i = 0; i < commands; ++i) {
            uint32_t run = write_value(w, random, tables[0], 64);
            Bytes literals(run);
            for (uint8_t& b : literals) b = static_cast<uint8_t>(random());
            write_literals(w, literals);
            produced += run;
            if (i + 1 == commands) break;
            write_value(w, random, tables[1], static_cast<uint32_t>(produced));
            uint32_t length = write_value(w, random, tables[2], 300) + 2;
            note_match(w, length);
            produced += length;
        }
    }
    if (random() % 4 == 0) write_bits(w, random(), 16);
    int64_t leeway = finish_bit_writer(w, produced);
    uint8_t stated_leeway = random() % 2 ? static_cast<uint8_t>(std::min<int64_t>(leeway, 255))
                                         : static_cast<uint8_t>(random());
    uint32_t unpacked = static_cast<uint32_t>(random() % 4 ? produced : produced + random() % 32 - 16);
    Bytes file = header(unpacked, static_cast<uint32_t>(w.bytes.size()), stated_leeway,
                        static_cast<uint8_t>(random() % 8 == 0 ? chunks + 1 : chunks));
    file.insert(file.end(), w.bytes.begin(), w.bytes.end());
    return file;
}

// ---- Tests ----------------------------------------------------------------------

// Every test twice: with the fastest loops this processor runs, and with the
// ones written for any processor.
class UnpackerAgainstPlain : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override { use_plain_rnc_loops(GetParam()); }
    void TearDown() override { use_plain_rnc_loops(false); }
};

INSTANTIATE_TEST_SUITE_P(Loops, UnpackerAgainstPlain, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "PlainLoops" : "FastestLoops");
                         });

TEST_P(UnpackerAgainstPlain, PackedFilesAndTheirDamagedForms) {
    std::mt19937 random(1313);
    Tally tally;
    for (int round = 0; round < 300; ++round) {
        Bytes packed;
        ASSERT_EQ(pack_rnc(sample_data(random), packed), 0);
        compare_everywhere(packed, random, tally);
        for (int d = 0; d < 8; ++d) compare_everywhere(damaged(packed, random), random, tally);
        if (HasFatalFailure()) return;
    }
    // Most sound files, and some damaged ones, must unpack.
    EXPECT_GT(tally.unpacked, tally.cases / 8);
    EXPECT_GT(tally.stale, 0);
}

TEST_P(UnpackerAgainstPlain, StreamsOfOddTables) {
    std::mt19937 random(4242);
    Tally tally;
    for (int round = 0; round < 3000; ++round) {
        Bytes file = random_stream(random);
        compare_everywhere(file, random, tally);
        if (round % 2) compare_everywhere(damaged(file, random), random, tally);
        if (HasFatalFailure()) return;
    }
    EXPECT_GT(tally.unpacked, tally.cases / 100);
    EXPECT_GT(tally.stale, 50);
}

TEST_P(UnpackerAgainstPlain, NoiseBehindAHeader) {
    std::mt19937 random(99);
    Tally tally;
    for (int round = 0; round < 3000; ++round) {
        uint32_t packed = random() % 200;
        Bytes file = header(random() % 400, packed, static_cast<uint8_t>(random()),
                            static_cast<uint8_t>(random() % 5));
        for (uint32_t i = 0; i < packed + random() % 4; ++i) file.push_back(static_cast<uint8_t>(random()));
        compare_everywhere(file, random, tally);
        if (HasFatalFailure()) return;
    }
    EXPECT_GT(tally.cases, 0);
}

// The fast copies write whole words past the end of what they copy and put
// the old bytes back when a later command fails. Sizes that stop the output
// a few bytes before, at or after where the stream ends make the last
// commands fail at every distance from the end; leeways a little too small
// bring the output up to the packed bytes still unread.
TEST_P(UnpackerAgainstPlain, LastCommandsNearTheEdges) {
    std::mt19937 random(2024);
    Tally tally;
    for (int round = 0; round < 12; ++round) {
        Bytes packed;
        ASSERT_EQ(pack_rnc(sample_data(random), packed), 0);
        uint32_t unpacked = unpacked_size_of(packed);
        for (int32_t delta = -40; delta <= 8; ++delta) {
            if (delta < 0 && static_cast<uint32_t>(-delta) > unpacked) continue;
            Bytes file = packed;
            uint32_t size = unpacked + static_cast<uint32_t>(delta);
            for (int i = 0; i < 4; ++i) file[4 + i] = static_cast<uint8_t>(size >> (24 - 8 * i));
            compare_everywhere(file, random, tally);
        }
        for (uint32_t less = 1; less <= 12 && less <= packed[16]; ++less) {
            Bytes file = packed;
            file[16] = static_cast<uint8_t>(packed[16] - less);
            compare_everywhere(file, random, tally);
        }
        if (HasFatalFailure()) return;
    }
    EXPECT_GT(tally.unpacked, 12 * 4);
    EXPECT_GT(tally.stale, 0);
}

// Files too short for a header, without the signature, or cut inside it.
TEST_P(UnpackerAgainstPlain, ShortAndForeignSources) {
    std::mt19937 random(7);
    Tally tally;
    Bytes packed;
    ASSERT_EQ(pack_rnc(sample_data(random), packed), 0);
    for (uint32_t cut = 0; cut <= RNC_HEADER_SIZE + 2; ++cut) {
        Bytes file(packed.begin(),
                   packed.begin() + static_cast<std::ptrdiff_t>(std::min<size_t>(cut, packed.size())));
        compare_separately(file, static_cast<uint32_t>(file.size()), 64, tally);
        compare_in_place(file, static_cast<uint32_t>(file.size()), 300, tally);
        Bytes foreign = file;
        if (!foreign.empty()) foreign[random() % std::min<size_t>(4, foreign.size())] ^= 0x20;
        compare_separately(foreign, static_cast<uint32_t>(foreign.size()), 64, tally);
    }
}

}  // namespace
