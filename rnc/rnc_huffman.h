// SPDX-License-Identifier: GPL-2.0-or-later
// Code lengths and canonical codes for the packer's 16-symbol tables.
#pragma once
#include <array>
#include <cstdint>

using RncFrequencies = std::array<uint32_t, 16>;
using RncLengths = std::array<uint8_t, 16>;

// Huffman code lengths; a lone used symbol gets length 1, unused ones 0.
// Sixteen symbols never need more than 15 bits, which the 4-bit length
// field holds.
RncLengths rnc_code_lengths(const RncFrequencies& frequencies);

// Each symbol's code in stream order (first bit in bit 0), as the reader
// assigns them: by length, then by symbol, from all zeros.
std::array<uint16_t, 16> rnc_stream_codes(const RncLengths& lengths);
