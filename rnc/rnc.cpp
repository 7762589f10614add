// SPDX-License-Identifier: GPL-2.0-or-later
#include "rnc/rnc.h"

#include <cstring>

#include "rnc/rnc_bit_reader.h"
#include "rnc/rnc_code_table.h"
#include "rnc/rnc_copy.h"
#include "rnc/rnc_fast_commands.h"
#include "rnc/rnc_frontier.h"

namespace {

uint32_t big_endian_32(const uint8_t* p) {
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

uint16_t big_endian_16(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }

bool has_signature(const uint8_t* data, uint32_t size) {
    return size >= 4 && data[0] == 'R' && data[1] == 'N' && data[2] == 'C' && data[3] == 1;
}

uintptr_t address(const uint8_t* p) { return reinterpret_cast<uintptr_t>(p); }

// In place, the output may overrun packed data the plain reader has not
// fetched yet but this one has; before a write could do so, the reader
// falls back to fetching each word when the plain one would, so that it
// reads what the plain one would find there.
[[gnu::always_inline]] inline void guard_fetched_ahead(RncBitReader& r, const uint8_t* to, uint32_t n) {
    uint32_t ahead_from = rnc_plain_position(r) + 2;
    uint32_t ahead_to = r.next < r.size ? r.next : r.size;
    if (ahead_from >= ahead_to) return;
    if (address(to) + n <= address(r.input) + ahead_from || address(to) >= address(r.input) + ahead_to) {
        return;
    }
    make_rnc_reader_exact(r);
}

// The literal bytes stand where the plain reader loaded its last word.
[[gnu::always_inline]] inline bool copy_literals(RncBitReader& r, RncOutput& out, uint32_t length,
                                                 bool overlapping) {
    uint32_t position = rnc_plain_position(r);
    if (length > r.size || position > r.size - length) return false;
    if (length > out.size - out.produced) return false;
    uint8_t* to = out.data + out.produced;
    if (overlapping) guard_fetched_ahead(r, to, length);
    rnc_move(to, r.input + position, length);
    out.produced += length;
    rnc_skip_literals(r, length);
    return true;
}

[[gnu::always_inline]] inline bool copy_match(RncBitReader& r, RncOutput& out, uint32_t distance, uint32_t length,
                                              bool overlapping) {
    if (distance > out.produced || length > out.size - out.produced) return false;
    uint8_t* to = out.data + out.produced;
    if (overlapping) guard_fetched_ahead(r, to, length);
    rnc_copy_match(to, distance, length);
    out.produced += length;
    return true;
}

// The commands of a chunk, on copies of the reader and the output whose
// addresses never leave this function, so that the stores of output bytes
// do not force them out of registers. The fast way runs all it can; each
// command it leaves runs here, one at a time, byte-exact.
bool unpack_commands(RncBitReader& reader, RncOutput& output, const RncCodes& codes, RncFrontier& frontier,
                     bool overlapping) {
    RncBitReader r = reader;
    RncOutput out = output;
    uint16_t commands = static_cast<uint16_t>(rnc_take(r, 16));
    bool ended = false;
    for (;;) {
        run_fast_rnc_commands(r, out, codes, commands, frontier, overlapping);
        uint32_t run = decode_rnc_value(r, codes.literal_runs);
        if (run == RNC_NO_VALUE) break;
        if (run != 0 && !copy_literals(r, out, run, overlapping)) break;
        commands = static_cast<uint16_t>(commands - 1);
        if (commands == 0) {
            ended = true;
            break;
        }
        uint32_t distance = decode_rnc_value(r, codes.distances);
        if (distance == RNC_NO_VALUE) break;
        uint32_t length = decode_rnc_value(r, codes.lengths);
        if (length == RNC_NO_VALUE) break;
        if (!copy_match(r, out, distance + 1, length + 2, overlapping)) break;
    }
    reader = r;
    output = out;
    return ended;
}

bool unpack_chunk(RncBitReader& r, RncOutput& out, RncCodes& codes, RncFrontier& frontier, bool overlapping) {
    if (!read_rnc_code_table(r, codes.literal_runs) || !read_rnc_code_table(r, codes.distances) ||
        !read_rnc_code_table(r, codes.lengths)) {
        return false;
    }
    join_rnc_empty_run_lookup(codes);
    return unpack_commands(r, out, codes, frontier, overlapping);
}

}  // namespace

bool read_rnc_header(const uint8_t* data, uint32_t size, RncHeader* header) {
    if (size < RNC_HEADER_SIZE || !has_signature(data, size)) return false;
    header->unpacked_size = big_endian_32(data + 4);
    header->packed_size = big_endian_32(data + 8);
    header->unpacked_crc = big_endian_16(data + 12);
    header->packed_crc = big_endian_16(data + 14);
    header->leeway = data[16];
    header->chunk_count = data[17];
    return true;
}

uint32_t unpack_rnc(const uint8_t* source, uint32_t source_size, uint8_t* destination, uint32_t capacity) {
    if (!has_signature(source, source_size)) return 0;
    RncHeader header;
    if (!read_rnc_header(source, source_size, &header)) return RNC_FAILED;
    uint64_t packed = header.packed_size;
    uint64_t unpacked = header.unpacked_size;
    if (RNC_HEADER_SIZE + packed > source_size || unpacked > capacity) return RNC_FAILED;

    // The packed data stay where they are unless the output would overrun
    // them before they are read; then they move up to end leeway bytes behind
    // the output's end. An output that ends before the packed data begin (a
    // separate buffer just below them, or a few bytes unpacked over their
    // own header) never reaches them: moving would only ask for room that
    // is not needed.
    const uint8_t* input = source + RNC_HEADER_SIZE;
    uintptr_t input_end = address(input) + packed;
    uintptr_t output_end = address(destination) + unpacked;
    bool output_reaches_input = output_end > address(input) && input_end > address(destination);
    if (output_reaches_input && output_end + header.leeway > input_end) {
        uint64_t end = unpacked + header.leeway;
        if (end > capacity || packed > end) return RNC_FAILED;
        uint8_t* moved = destination + (end - packed);
        std::memmove(moved, input, packed);
        input = moved;
    }

    RncBitReader bits = start_rnc_bit_reader(input, header.packed_size);
    rnc_take(bits, 2);

    RncOutput out{destination, header.unpacked_size, 0};
    RncFrontier frontier;
    start_rnc_frontier(frontier);
    bool overlapping = address(input) < output_end && address(destination) < address(input) + packed;
    RncCodes codes;
    for (RncCodeTable* t : {&codes.literal_runs, &codes.distances, &codes.lengths}) clear_rnc_code_table(*t);
    uint32_t chunks = header.chunk_count == 0 ? 256 : header.chunk_count;
    for (uint32_t i = 0; i < chunks; ++i) {
        if (!unpack_chunk(bits, out, codes, frontier, overlapping)) {
            restore_rnc_frontier(frontier, destination, out.produced);
            return RNC_FAILED;
        }
    }
    if (out.produced != out.size) {
        restore_rnc_frontier(frontier, destination, out.produced);
        return RNC_FAILED;
    }
    return header.unpacked_size;
}
