// SPDX-License-Identifier: GPL-2.0-or-later
#include "rnc/rnc_pack.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "rnc/rnc.h"
#include "rnc/rnc_huffman.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Checks the packer by unpacking what it writes, both into a separate buffer and over the packed
// file itself. Generators make data that stress one property each, such as no matches, very long
// matches or more commands than a chunk holds, and a table of cases sets bounds on size and chunk
// count. Further tests cover the checksum, the code lengths and the leeway at its limits. Fixed
// seeds keep the data the same in every run.
Bytes noise(size_t size, uint32_t seed) {
    std::mt19937 random(seed);
    Bytes b(size);
    for (uint8_t& byte : b) byte = static_cast<uint8_t>(random());
    return b;
}

// Words drawn at random from a small vocabulary: text-like, and full of
// short matches, so a large amount needs more than 65535 commands.
Bytes word_soup(size_t size, uint32_t seed, size_t vocabulary) {
    static const char* const WORDS[] = {
        "the",       "installer", "copies", "data",    "disk",    "files",   "into",  "game",
        "directory", "KESTRAVOL", "backup", "restore", "palette", "pointer", "title", "screen",
        "mouse",     "keyboard",  "press",  "escape",  "to",      "quit",    "error", "full",
        "insert",    "retry",     "yes",    "no",      "map",     "level",   "sound", "music",
        "of",        "and",       "a",      "is",      "when",    "it",      "\n"};
    // This engine's sequence is set by the C++ standard, and taking remainders directly avoids the
    // library's distributions, whose results may differ between implementations.
    std::mt19937 random(seed);
    std::string text;
    vocabulary = std::min(vocabulary, std::size(WORDS));
    while (text.size() < size) {
        text += WORDS[random() % vocabulary];
        text += random() % 7 == 0 ? ". " : " ";
    }
    // The loop stops at or past the size, so the last word may be cut short.
    text.resize(size);
    return Bytes(text.begin(), text.end());
}

// Never the same three bytes twice, so nothing matches: one literal run
// longer than a chunk can hold.
Bytes distinct_triples(size_t size) {
    // One flag for each possible value of three bytes.
    std::vector<bool> used(size_t{1} << 24);
    // The first triple needs two bytes before it, so the result is never shorter than two.
    Bytes b = {0, 0};
    uint32_t next = 1;
    while (b.size() < size) {
        uint32_t prefix = uint32_t{b[b.size() - 2]} << 16 | uint32_t{b[b.size() - 1]} << 8;
        // The step 97 is odd, so 256 tries go through every value of the last byte before giving
        // up.
        for (uint32_t tries = 0; used[prefix | (next & 0xFF)] && tries < 256; ++tries) next += 97;
        used[prefix | (next & 0xFF)] = true;
        b.push_back(static_cast<uint8_t>(next));
        next = next * 1103515245u + 12345u;
    }
    return b;
}

Bytes repeated(std::string_view phrase, size_t times) {
    Bytes b;
    for (size_t i = 0; i < times; ++i) b.insert(b.end(), phrase.begin(), phrase.end());
    return b;
}

Bytes concat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct PackCase {
    const char* name;
    Bytes data;
    // The check adds 64 bytes to this bound, for the header and tables of small inputs. The 700000
    // zeros may thus take 764 bytes, and empty data 64 whatever the ratio.
    double max_ratio;  // packed size over unpacked size, header included
    // The run of 100000 literals needs four chunks: three full ones hold 98301 bytes, and 1699 are
    // left.
    uint32_t min_chunks;
};

std::vector<PackCase> pack_cases() {
    return {
        {"empty", {}, 1e9, 1},
        {"one byte", {'Z'}, 1e9, 1},
        {"incompressible", noise(4096, 1), 1.02, 1},
        {"zeros", Bytes(700000, 0), 0.001, 1},
        {"repeated phrase", repeated("KESTRAVOL data disk, ", 4000), 0.01, 1},
        {"text", word_soup(200000, 3, 39), 0.45, 1},
        {"many commands", word_soup(1500000, 4, 39), 0.45, 2},
        {"long literal run", distinct_triples(100000), 1.01, 4},
        {"zeros then noise", concat(Bytes(65536, 0), noise(8192, 5)), 0.2, 1},
    };
}

RncHeader header_of(const Bytes& file) {
    RncHeader h{};
    // A fatal assertion needs a function that returns void, so this one only records the failure
    // and goes on.
    EXPECT_TRUE(read_rnc_header(file.data(), static_cast<uint32_t>(file.size()), &h));
    return h;
}

Bytes unpack_in_place(const Bytes& file, size_t unpacked, uint32_t* result) {
    // The 256 spare bytes leave room for any leeway the one-byte field can hold.
    size_t capacity = unpacked + 256;
    // Incompressible data make a file larger than its content, so the buffer must hold whichever
    // is larger.
    Bytes buffer(std::max(capacity, file.size()), 0xCC);
    std::copy(file.begin(), file.end(), buffer.begin());
    *result = unpack_rnc(buffer.data(), static_cast<uint32_t>(file.size()), buffer.data(),
                         static_cast<uint32_t>(capacity));
    buffer.resize(unpacked);
    return buffer;
}

TEST(Packer, CrcIsTheReflectedA001Crc) {
    std::string_view check = "123456789";
    // 0xBB3D is the published check value of this CRC for the digits 1 to 9.
    EXPECT_EQ(rnc_crc(std::span(reinterpret_cast<const uint8_t*>(check.data()), check.size())), 0xBB3D);
    EXPECT_EQ(rnc_crc({}), 0);
}

// Fibonacci weights give the deepest tree sixteen symbols can have; its
// lengths must still fit the 4-bit field and fill the code space exactly.
TEST(Packer, CodeLengthsFitTheirFieldAndTheCodeSpace) {
    struct Case {
        const char* what;
        RncFrequencies frequencies;
    };
    const Case cases[] = {
        {"skewed", {1, 1, 2, 3, 5, 8, 13, 21, 34, 55, 89, 144, 233, 377, 610, 987}},
        {"even", {7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7}},
        {"two", {0, 0, 0, 40, 0, 0, 0, 0, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RncLengths lengths = rnc_code_lengths(c.frequencies);
        // Each code of length n takes 1/2^n of the code space, so a complete set adds up to 1:
        // sixteen codes of 4 bits give 16/16. Such sums are exact in a double, which allows the
        // comparison for equality.
        double kraft = 0;
        for (uint32_t s = 0; s < 16; ++s) {
            EXPECT_EQ(lengths[s] == 0, c.frequencies[s] == 0);
            EXPECT_LE(lengths[s], 15);
            if (lengths[s] != 0) kraft += 1.0 / (1u << lengths[s]);
        }
        EXPECT_DOUBLE_EQ(kraft, 1.0);
    }
    // A lone symbol fills only half the code space, so it cannot go through the loop above.
    RncLengths lone = rnc_code_lengths({0, 0, 9});
    EXPECT_EQ(lone, (RncLengths{0, 0, 1}));
}

TEST(Packer, RoundTripsInPlaceAndIntoSeparateBuffer) {
    for (const PackCase& c : pack_cases()) {
        SCOPED_TRACE(c.name);
        Bytes file;
        // The remaining checks read the file, so a failure here has to end the test.
        ASSERT_EQ(pack_rnc(c.data, file), 0);
        RncHeader h = header_of(file);
        std::span<const uint8_t> packed(file.data() + RNC_HEADER_SIZE, file.size() - RNC_HEADER_SIZE);
        EXPECT_EQ(h.unpacked_size, c.data.size());
        EXPECT_EQ(h.packed_size, packed.size());
        EXPECT_EQ(h.unpacked_crc, rnc_crc(c.data));
        EXPECT_EQ(h.packed_crc, rnc_crc(packed));
        // A stored count of 0 stands for 256 chunks.
        uint32_t chunks = h.chunk_count == 0 ? 256 : h.chunk_count;
        EXPECT_GE(chunks, c.min_chunks);
        EXPECT_LE(file.size(), c.max_ratio * c.data.size() + 64.0);

        // Exactly the unpacked size, so here the unpacker gets no spare room behind the output.
        Bytes apart(c.data.size());
        EXPECT_EQ(unpack_rnc(file.data(), static_cast<uint32_t>(file.size()), apart.data(),
                             static_cast<uint32_t>(apart.size())),
                  c.data.size());
        EXPECT_TRUE(apart == c.data);

        uint32_t result = 0;
        Bytes in_place = unpack_in_place(file, c.data.size(), &result);
        EXPECT_EQ(result, c.data.size());
        EXPECT_TRUE(in_place == c.data);
    }
}

// Compressed zeros put the writer far ahead, then noise lets the packed data
// fall behind: the packed data must be moved up, and by no less than the
// leeway says. One byte less makes the writer overrun input still unread.
TEST(Packer, LeewayIsTheSmallestThatKeepsInPlaceUnpackingSafe) {
    Bytes data = concat(Bytes(65536, 0), noise(8192, 5));
    Bytes file;
    ASSERT_EQ(pack_rnc(data, file), 0);
    RncHeader h = header_of(file);
    // With a leeway of 0, the subtraction below would wrap to 255 and enlarge it instead.
    ASSERT_GT(h.leeway, 0);
    ASSERT_GT(h.unpacked_size + h.leeway, RNC_HEADER_SIZE + h.packed_size);

    // The leeway is at offset 16, behind the 4-byte signature, two 4-byte sizes and two 2-byte
    // checksums. Neither checksum covers the header, so both still match after this change.
    file[16] = static_cast<uint8_t>(h.leeway - 1);
    uint32_t result = 0;
    Bytes in_place = unpack_in_place(file, data.size(), &result);
    // Either outcome counts: the unpacker may report a failure or produce different bytes.
    EXPECT_FALSE(result == data.size() && in_place == data);
}

TEST(Packer, RefusesDataThatWouldNeedALeewayOver255) {
    // At 32767 literals a chunk this comes to about 37 chunks, far below 256, so the refusal is
    // due to the leeway and not the chunk count. Every chunk adds its tables to data that do not
    // shrink.
    Bytes data = distinct_triples(1200000);
    Bytes file = {1, 2, 3};
    EXPECT_EQ(pack_rnc(data, file), -1);
}

}  // namespace
