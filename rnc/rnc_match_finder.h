// SPDX-License-Identifier: GPL-2.0-or-later
// Hash chains over the packer's 32 KiB window.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

struct RncMatch {
    uint32_t length;
    uint32_t distance;
};

struct RncMatchFinder {
    std::span<const uint8_t> data;
    std::vector<int32_t> head;      // latest position of each 3-byte hash
    std::vector<int32_t> previous;  // one link per window position
};

constexpr uint32_t RNC_MIN_MATCH = 3;

RncMatchFinder make_rnc_match_finder(std::span<const uint8_t> data);

// Makes position p findable by the positions behind it.
void insert_rnc_position(RncMatchFinder& f, uint32_t p);

// The matches at p, each longer than the one before and at the nearest
// distance for its length: a length up to matches[i].length is best had at
// matches[i].distance. The search ends once a match reaches `enough`.
void find_rnc_matches(const RncMatchFinder& f, uint32_t p, uint32_t enough, std::vector<RncMatch>& matches);
