// SPDX-License-Identifier: GPL-2.0-or-later
// Writes the packed stream by following, step by step, where the reader
// would fetch each 16-bit word, so that literal bytes land exactly where the
// reader looks for them. It also tracks how close the unpacked output comes
// to input the reader still needs, which gives the leeway.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

struct RncBitWriter {
    std::vector<uint8_t> bytes;
    std::vector<uint32_t> word_offsets;  // where each word of bits stands
    uint64_t bits_written = 0;
    uint64_t produced = 0;          // bytes the reader has unpacked so far
    int64_t worst_overlap = 0;      // largest produced - offset of a byte read
    int64_t last_word_overlap = 0;  // same for the word loaded last
};

void start_bit_writer(RncBitWriter& w);
void write_bits(RncBitWriter& w, uint32_t value, uint32_t count);
void write_literals(RncBitWriter& w, std::span<const uint8_t> literals);
void note_match(RncBitWriter& w, uint32_t length);  // the reader's copy of a match

// Drops the word the reader loaded ahead (it holds no bits) and answers the
// leeway for in-place unpacking of `unpacked_size` bytes.
int64_t finish_bit_writer(RncBitWriter& w, uint64_t unpacked_size);
