// SPDX-License-Identifier: GPL-2.0-or-later
#include "rnc/rnc_bit_writer.h"

#include <algorithm>

namespace {

void note_read(RncBitWriter& w, uint64_t offset) {
    w.worst_overlap = std::max(w.worst_overlap, static_cast<int64_t>(w.produced - offset));
}

// The reader fetches a new word as soon as fewer than 16 unread bits are
// left in its window; each one comes from just behind the last.
void load_words(RncBitWriter& w) {
    while (w.word_offsets.size() < (w.bits_written + 15) / 16 + 1) {
        // The word loaded before this one now holds bits, so it stays.
        w.worst_overlap = std::max(w.worst_overlap, w.last_word_overlap);
        uint32_t offset = static_cast<uint32_t>(w.bytes.size());
        w.word_offsets.push_back(offset);
        w.bytes.resize(offset + 2, 0);
        w.last_word_overlap = static_cast<int64_t>(w.produced - offset);
    }
}

}  // namespace

void start_bit_writer(RncBitWriter& w) {
    w = RncBitWriter{};
    load_words(w);
}

void write_bits(RncBitWriter& w, uint32_t value, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) {
        uint64_t bit = w.bits_written++;
        uint32_t offset = w.word_offsets[bit / 16] + static_cast<uint32_t>(bit % 16 / 8);
        w.bytes[offset] |= static_cast<uint8_t>(((value >> i) & 1) << (bit % 8));
    }
    load_words(w);
}

// Between commands the word loaded last holds no bits yet: the literal bytes
// take its place and it is fetched again from behind them.
void write_literals(RncBitWriter& w, std::span<const uint8_t> literals) {
    if (literals.empty()) return;
    uint32_t offset = w.word_offsets.back();
    note_read(w, offset);
    w.bytes.resize(offset);
    w.bytes.insert(w.bytes.end(), literals.begin(), literals.end());
    w.produced += literals.size();
    uint32_t moved = static_cast<uint32_t>(w.bytes.size());
    w.word_offsets.back() = moved;
    w.bytes.resize(moved + 2, 0);
    w.last_word_overlap = static_cast<int64_t>(w.produced - moved);
}

void note_match(RncBitWriter& w, uint32_t length) { w.produced += length; }

int64_t finish_bit_writer(RncBitWriter& w, uint64_t unpacked_size) {
    w.bytes.resize(w.word_offsets.back());
    int64_t packed = static_cast<int64_t>(w.bytes.size());
    return std::max<int64_t>(0, w.worst_overlap + packed - static_cast<int64_t>(unpacked_size));
}
