// SPDX-License-Identifier: GPL-2.0-or-later
#include "rnc/rnc_pack.h"

#include <array>
#include <bit>

#include "rnc/rnc.h"
#include "rnc/rnc_bit_writer.h"
#include "rnc/rnc_commands.h"
#include "rnc/rnc_huffman.h"

namespace {

// Packs a buffer into a header and a bit stream of chunks. The parse is refined, cut to the
// format's limits and split at each command without a match. Every chunk then gets its own three
// tables, its command count and its commands. The header is put together last, because it needs
// the sizes, checksums and leeway of the finished stream.
constexpr uint32_t MAX_COMMANDS = 65535;
// The header holds the count in one byte, where 256 is written as 0.
constexpr uint32_t MAX_CHUNKS = 256;
constexpr int64_t MAX_LEEWAY = 255;
constexpr int REFINING_PASSES = 2;

// Each entry is one byte value taken through eight single-bit steps, so that the checksum needs
// one lookup per byte.
constexpr std::array<uint16_t, 256> CRC_TABLE = [] {
    std::array<uint16_t, 256> table{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t crc = i;
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ ((crc & 1) ? 0xA001 : 0);
        table[i] = static_cast<uint16_t>(crc);
    }
    return table;
}();

uint32_t value_symbol(uint32_t value) { return value < 2 ? value : static_cast<uint32_t>(std::bit_width(value)); }

struct Table {
    RncLengths lengths;
    std::array<uint16_t, 16> codes;
};

struct ChunkTables {
    Table literal_runs;
    Table distances;
    Table lengths;
};

Table make_table(const RncFrequencies& frequencies) {
    Table t{rnc_code_lengths(frequencies), {}};
    t.codes = rnc_stream_codes(t.lengths);
    return t;
}

// A chunk ends with the one command that has no match.
ChunkTables chunk_tables(std::span<const RncCommand> chunk) {
    // These counts must follow exactly what is written later: a symbol left out here would have
    // length 0 and be written as no bits at all.
    RncFrequencies runs{}, distances{}, lengths{};
    for (const RncCommand& c : chunk) {
        ++runs[value_symbol(c.literals)];
        if (c.match_length == 0) continue;
        ++distances[value_symbol(c.distance - 1)];
        ++lengths[value_symbol(c.match_length - 2)];
    }
    return {make_table(runs), make_table(distances), make_table(lengths)};
}

// A table nobody reads is sent as k = 0.
void write_table(RncBitWriter& w, const Table& t) {
    // Only the lengths up to the last used symbol are sent. If just symbols 0 and 3 are used, k is
    // 4 and the table takes 5 + 4 * 4 = 21 bits.
    uint32_t k = 16;
    while (k > 0 && t.lengths[k - 1] == 0) --k;
    write_bits(w, k, 5);
    for (uint32_t s = 0; s < k; ++s) write_bits(w, t.lengths[s], 4);
}

void write_value(RncBitWriter& w, const Table& t, uint32_t value) {
    uint32_t symbol = value_symbol(value);
    write_bits(w, t.codes[symbol], t.lengths[symbol]);
    // The symbol gives the value's bit width, so its top bit is implied. Value 5 is symbol 3
    // followed by 5 - 4 = 1 in two bits.
    if (symbol >= 2) write_bits(w, value - (1u << (symbol - 1)), symbol - 1);
}

// Splits the parse so that it fits the format: literal runs of at most
// 32767 bytes (a longer one is cut by ending the chunk) and at most 65535
// commands a chunk (a match that does not fit opens the next chunk behind an
// empty run).
std::vector<RncCommand> fit_commands(const std::vector<RncCommand>& raw) {
    std::vector<RncCommand> fitted;
    fitted.reserve(raw.size());
    uint32_t in_chunk = 0;
    for (RncCommand c : raw) {
        // A run of 70000 becomes 32767, 32767 and 4466, the first two each ending a chunk.
        while (c.literals > RNC_MAX_LITERAL_RUN) {
            fitted.push_back({RNC_MAX_LITERAL_RUN, 0, 0});
            c.literals -= RNC_MAX_LITERAL_RUN;
            in_chunk = 0;
        }
        // The last place in a chunk is kept for the command without a match that must end it. The
        // pending literals go there, and the match moves on with an empty run.
        if (c.match_length != 0 && in_chunk == MAX_COMMANDS - 1) {
            fitted.push_back({c.literals, 0, 0});
            c.literals = 0;
            in_chunk = 0;
        }
        fitted.push_back(c);
        in_chunk = c.match_length == 0 ? 0 : in_chunk + 1;
    }
    return fitted;
}

void put_32(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

void put_16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
}

}  // namespace

uint16_t rnc_crc(std::span<const uint8_t> data) {
    uint16_t crc = 0;
    for (uint8_t byte : data) crc = static_cast<uint16_t>((crc >> 8) ^ CRC_TABLE[(crc ^ byte) & 0xFF]);
    return crc;
}

int pack_rnc(std::span<const uint8_t> data, std::vector<uint8_t>& out) {
    // The refining pass makes arrays of size + 1 entries in 32-bit arithmetic, which must not wrap
    // to 0.
    if (data.size() > UINT32_MAX - 1) return -1;
    std::vector<RncCommand> parse = find_rnc_commands(data);
    // Each pass takes its prices from the parse before it.
    for (int pass = 0; pass < REFINING_PASSES; ++pass) parse = refine_rnc_commands(data, parse);
    std::vector<RncCommand> commands = fit_commands(parse);
    RncBitWriter w;
    start_bit_writer(w);
    write_bits(w, 0, 2);
    uint32_t chunks = 0;
    size_t source = 0;
    for (size_t first = 0; first < commands.size(); ++chunks) {
        size_t last = first;
        while (commands[last].match_length != 0) ++last;
        std::span<const RncCommand> chunk(commands.data() + first, last - first + 1);
        ChunkTables tables = chunk_tables(chunk);
        write_table(w, tables.literal_runs);
        write_table(w, tables.distances);
        write_table(w, tables.lengths);
        write_bits(w, static_cast<uint32_t>(chunk.size()), 16);
        for (const RncCommand& c : chunk) {
            write_value(w, tables.literal_runs, c.literals);
            write_literals(w, data.subspan(source, c.literals));
            source += c.literals;
            if (c.match_length == 0) break;
            write_value(w, tables.distances, c.distance - 1);
            write_value(w, tables.lengths, c.match_length - 2);
            note_match(w, c.match_length);
            // Matched bytes are not written, but the source must pass over them to reach the next
            // literals.
            source += c.match_length;
        }
        first = last + 1;
    }
    int64_t leeway = finish_bit_writer(w, data.size());
    // Checked before `out` is touched, so a refusal leaves the caller's buffer as it was.
    if (chunks > MAX_CHUNKS || leeway > MAX_LEEWAY || w.bytes.size() > UINT32_MAX) return -1;

    out.clear();
    out.reserve(RNC_HEADER_SIZE + w.bytes.size());
    for (uint8_t byte : {'R', 'N', 'C', '\x01'}) out.push_back(byte);
    put_32(out, static_cast<uint32_t>(data.size()));
    put_32(out, static_cast<uint32_t>(w.bytes.size()));
    put_16(out, rnc_crc(data));
    put_16(out, rnc_crc(w.bytes));
    out.push_back(static_cast<uint8_t>(leeway));
    out.push_back(static_cast<uint8_t>(chunks % MAX_CHUNKS));
    out.insert(out.end(), w.bytes.begin(), w.bytes.end());
    return 0;
}
