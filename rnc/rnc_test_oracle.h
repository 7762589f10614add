// SPDX-License-Identifier: GPL-2.0-or-later
// The plain unpacker the fast one replaced, kept as an oracle for tests and
// fuzzing: one slot searched after the other, 16 bits fetched at a time,
// matches copied byte by byte. It moves the packed data only when the output
// reaches them, as the unpacker does; otherwise it is the plain unpacker as
// it was. Header-only: tests and fuzz targets include it.
#pragma once
#include <array>
#include <cstdint>
#include <cstring>

#include "rnc/rnc.h"

namespace plain {

// Input bytes the oracle read after the output had already written over
// them: in-place streams that eat into their own unread data.
inline uint64_t stale_reads = 0;
// The output written so far, from the destination's start up to but not including written_to.
// copy_literals and copy_match advance the end, and these globals serve a single unpack at a time.
inline const uint8_t* written_from = nullptr;
inline const uint8_t* written_to = nullptr;

// Adds one per overlapping read, however many of its bytes overlap. unpack_rnc does not reset
// stale_reads, so callers compare it before and after.
inline void note_read(const uint8_t* p, uint32_t n) {
    if (p < written_to && p + n > written_from) ++stale_reads;
}

inline uint32_t big_endian_32(const uint8_t* p) {
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

struct HuffSlot {
    uint16_t mask;
    uint16_t code;
    uint8_t length;
    uint8_t symbol;
};
using HuffTable = std::array<HuffSlot, 16>;

// The window holds count unread bits, the next one lowest. position is the offset of the last word
// fetched, which forms the topmost 16 of those bits. Between calls count is 16 to 31, enough for
// any single read here.
struct BitWindow {
    const uint8_t* input;
    uint32_t input_size;
    uint32_t window;
    uint32_t count;
    uint32_t position;
};

// Low byte first. Bytes past the end read as zero, so the window may look ahead of the packed
// data.
inline uint32_t word_at(const BitWindow& bits, uint32_t offset) {
    if (offset < bits.input_size) note_read(bits.input + offset, std::min(2u, bits.input_size - offset));
    uint32_t low = offset < bits.input_size ? bits.input[offset] : 0;
    uint32_t high = offset + 1 < bits.input_size ? bits.input[offset + 1] : 0;
    return low | high << 8;
}

// Takes n from 0 to 16. With 16 bits held, reading 2 leaves 14; the next word then goes in from
// bit 14 up and count becomes 30.
inline uint32_t read_bits(BitWindow& bits, uint32_t n) {
    uint32_t result = bits.window & ((1u << n) - 1);
    bits.window >>= n;
    bits.count -= n;
    if (bits.count < 16) {
        bits.position += 2;
        bits.window |= word_at(bits, bits.position) << bits.count;
        bits.count += 16;
    }
    return result;
}

// Codes are numbered with their first bit highest, but the window delivers the first bit lowest:
// 110 becomes 011.
inline uint16_t reverse_bits(uint16_t value, uint32_t length) {
    uint16_t reversed = 0;
    for (uint32_t i = 0; i < length; ++i) {
        reversed = static_cast<uint16_t>(reversed << 1 | (value & 1));
        value >>= 1;
    }
    return reversed;
}

inline bool read_table(BitWindow& bits, HuffTable& table) {
    uint32_t k = read_bits(bits, 5);
    // An empty table description keeps the table of the chunk before.
    if (k == 0) return true;
    if (k > 16) return false;
    std::array<uint8_t, 16> lengths{};
    for (uint32_t s = 0; s < k; ++s) lengths[s] = static_cast<uint8_t>(read_bits(bits, 4));
    // The next free code, left-aligned in 16 bits. Lengths {1, 2, 2} give it the values 0, 0x8000
    // and 0xC000, hence the codes 0, 10 and 11, stored reversed as 0, 1 and 3. Length 0 marks an
    // unused symbol.
    uint16_t code_value = 0;
    uint32_t step = 0x8000;
    uint32_t slot = 0;
    for (uint32_t length = 1; length <= 16; ++length, step >>= 1) {
        for (uint32_t s = 0; s < k; ++s) {
            if (lengths[s] != length) continue;
            uint16_t top = static_cast<uint16_t>(code_value >> (16 - length));
            table[slot++] = HuffSlot{static_cast<uint16_t>((1u << length) - 1), reverse_bits(top, length),
                                     static_cast<uint8_t>(length), static_cast<uint8_t>(s)};
            code_value = static_cast<uint16_t>(code_value + step);
        }
    }
    return true;
}

constexpr uint32_t NO_VALUE = 0xFFFFFFFFu;

// Symbols 0 and 1 are the value itself; a symbol s above them adds s - 1 extra bits to 2^(s-1).
// Symbol 4 with extra bits 5 gives 8 + 5 = 13. The largest value is 32767, so NO_VALUE cannot
// clash.
inline uint32_t decode_value(BitWindow& bits, const HuffTable& table) {
    uint32_t peek = bits.window & 0xFFFF;
    for (const HuffSlot& slot : table) {
        // The first match wins. A slot still zeroed has mask 0 and matches any bits, giving symbol
        // 0 at length 0.
        if ((peek & slot.mask) != slot.code) continue;
        read_bits(bits, slot.length);
        if (slot.symbol < 2) return slot.symbol;
        uint32_t extra_bits = slot.symbol - 1u;
        return read_bits(bits, extra_bits) + (1u << extra_bits);
    }
    return NO_VALUE;
}

struct Output {
    uint8_t* data;
    uint32_t size;
    uint32_t produced;
};

inline bool copy_literals(BitWindow& bits, Output& out, uint32_t length) {
    // Comparing length first keeps the subtraction from wrapping below zero.
    if (length > bits.input_size || bits.position > bits.input_size - length) return false;
    if (length > out.size - out.produced) return false;
    note_read(bits.input + bits.position, length);
    std::memmove(out.data + out.produced, bits.input + bits.position, length);
    out.produced += length;
    written_to = out.data + out.produced;
    bits.position += length;
    // Literals start at position, so the last word fetched was really their first bytes. It is
    // dropped, the older bits below it are kept, and the word behind the literals takes its place.
    bits.count -= 16;
    bits.window &= (1u << bits.count) - 1;
    bits.window |= word_at(bits, bits.position) << bits.count;
    bits.count += 16;
    return true;
}

inline bool copy_match(Output& out, uint32_t distance, uint32_t length) {
    if (distance > out.produced || length > out.size - out.produced) return false;
    uint8_t* to = out.data + out.produced;
    const uint8_t* from = to - distance;
    // Copying forward one byte at a time lets a match read its own output: distance 1 and length 5
    // after "x" add five more.
    for (uint32_t i = 0; i < length; ++i) to[i] = from[i];
    out.produced += length;
    written_to = out.data + out.produced;
    return true;
}

inline bool unpack_chunk(BitWindow& bits, Output& out, std::array<HuffTable, 3>& tables) {
    if (!read_table(bits, tables[0]) || !read_table(bits, tables[1]) || !read_table(bits, tables[2])) {
        return false;
    }
    uint16_t commands = static_cast<uint16_t>(read_bits(bits, 16));
    for (;;) {
        uint32_t run = decode_value(bits, tables[0]);
        if (run == NO_VALUE) return false;
        if (run != 0 && !copy_literals(bits, out, run)) return false;
        // A count of n means n literal runs with n - 1 matches between them. A count of 0 wraps to
        // 65535 here and so means 65536 runs.
        commands = static_cast<uint16_t>(commands - 1);
        if (commands == 0) return true;
        uint32_t distance = decode_value(bits, tables[1]);
        if (distance == NO_VALUE) return false;
        uint32_t length = decode_value(bits, tables[2]);
        if (length == NO_VALUE) return false;
        if (!copy_match(out, distance + 1, length + 2)) return false;
    }
}

inline uintptr_t address(const uint8_t* p) { return reinterpret_cast<uintptr_t>(p); }

// Returns 0 without the signature, RNC_FAILED for refused or malformed data, otherwise the
// unpacked size. The header's check values are not compared. A failure during decoding leaves
// partial output behind.
inline uint32_t unpack_rnc(const uint8_t* source, uint32_t source_size, uint8_t* destination, uint32_t capacity) {
    if (source_size < 4 || std::memcmp(source, "RNC\1", 4) != 0) return 0;
    RncHeader header;
    if (!read_rnc_header(source, source_size, &header)) return RNC_FAILED;
    uint64_t packed = header.packed_size;
    uint64_t unpacked = header.unpacked_size;
    if (RNC_HEADER_SIZE + packed > source_size || unpacked > capacity) return RNC_FAILED;
    const uint8_t* input = source + RNC_HEADER_SIZE;
    uintptr_t input_end = address(input) + packed;
    uintptr_t output_end = address(destination) + unpacked;
    bool output_reaches_input = output_end > address(input) && input_end > address(destination);
    // Moves the packed data to end leeway bytes behind the output, so that writing trails reading.
    // Unpacked size 20 with leeway 255 needs a capacity of 275.
    if (output_reaches_input && output_end + header.leeway > input_end) {
        uint64_t end = unpacked + header.leeway;
        if (end > capacity || packed > end) return RNC_FAILED;
        uint8_t* moved = destination + (end - packed);
        std::memmove(moved, input, packed);
        input = moved;
    }
    // Must precede the first fetch, or the range of an earlier call would be counted against it.
    written_from = written_to = destination;
    BitWindow bits{input, header.packed_size, 0, 16, 0};
    bits.window = word_at(bits, 0);
    read_bits(bits, 2);
    Output out{destination, header.unpacked_size, 0};
    // Declared outside the loop because later chunks may reuse these tables.
    std::array<HuffTable, 3> tables{};
    uint32_t chunks = header.chunk_count == 0 ? 256 : header.chunk_count;
    for (uint32_t i = 0; i < chunks; ++i) {
        if (!unpack_chunk(bits, out, tables)) return RNC_FAILED;
    }
    return out.produced == out.size ? header.unpacked_size : RNC_FAILED;
}

}  // namespace plain
