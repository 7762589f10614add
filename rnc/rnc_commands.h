// SPDX-License-Identifier: GPL-2.0-or-later
// The packer's LZ77 parse: literal runs, each followed by a match, the
// last one by nothing.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

constexpr uint32_t RNC_MAX_DISTANCE = 32768;
constexpr uint32_t RNC_MAX_MATCH = 32769;
constexpr uint32_t RNC_MAX_LITERAL_RUN = 32767;

struct RncCommand {
    uint32_t literals;      // bytes copied as they stand
    uint32_t distance;      // 1..32768
    uint32_t match_length;  // 2..32769, or 0 for no match
};

// The whole input as commands; literal runs are not yet split to fit.
std::vector<RncCommand> find_rnc_commands(std::span<const uint8_t> data);

// A cheaper parse of the same data: the cheapest path through every match
// found, priced with the code lengths the `seed` parse would get.
std::vector<RncCommand> refine_rnc_commands(std::span<const uint8_t> data, const std::vector<RncCommand>& seed);

// Bits a value of the value coding costs beyond its symbol's code.
constexpr uint32_t rnc_extra_bits(uint32_t value) {
    uint32_t width = 0;
    while (value >> width) ++width;
    return width < 2 ? 0 : width - 1;
}
