// SPDX-License-Identifier: GPL-2.0-or-later
#include "rnc/rnc_match_finder.h"

#include <algorithm>

#include "rnc/rnc_commands.h"

namespace {

// Finds earlier copies of the bytes at a position by walking a chain of positions with the same
// hash, newest first. A caller must search at p before inserting p: otherwise p would find itself,
// and its link would replace the one of the position a full window back.
constexpr uint32_t HASH_BITS = 16;
constexpr uint32_t CHAIN_LIMIT = 1024;
constexpr int32_t NONE = -1;

uint32_t hash_at(std::span<const uint8_t> data, uint32_t p) {
    uint32_t key = data[p] | data[p + 1] << 8 | data[p + 2] << 16;
    return (key * 2654435761u) >> (32 - HASH_BITS);
}

uint32_t common_length(std::span<const uint8_t> data, uint32_t a, uint32_t b, uint32_t limit) {
    uint32_t n = 0;
    while (n < limit && data[a + n] == data[b + n]) ++n;
    return n;
}

}  // namespace

RncMatchFinder make_rnc_match_finder(std::span<const uint8_t> data) {
    return {data, std::vector<int32_t>(size_t{1} << HASH_BITS, NONE),
            std::vector<int32_t>(RNC_MAX_DISTANCE, NONE)};
}

void insert_rnc_position(RncMatchFinder& f, uint32_t p) {
    // The hash reads three bytes, so the last two positions are never inserted.
    if (p + RNC_MIN_MATCH > f.data.size()) return;
    uint32_t h = hash_at(f.data, p);
    f.previous[p % RNC_MAX_DISTANCE] = f.head[h];
    f.head[h] = static_cast<int32_t>(p);
}

void find_rnc_matches(const RncMatchFinder& f, uint32_t p, uint32_t enough, std::vector<RncMatch>& matches) {
    matches.clear();
    uint32_t limit = static_cast<uint32_t>(std::min<size_t>(RNC_MAX_MATCH, f.data.size() - p));
    if (limit < RNC_MIN_MATCH) return;
    uint32_t best = RNC_MIN_MATCH - 1;
    int32_t candidate = f.head[hash_at(f.data, p)];
    for (uint32_t steps = 0; candidate != NONE && steps < CHAIN_LIMIT; ++steps) {
        uint32_t c = static_cast<uint32_t>(candidate);
        uint32_t distance = p - c;
        // Distances only grow along the chain, so the first one beyond the window ends the search.
        if (distance > RNC_MAX_DISTANCE) break;
        // A longer match must also agree at offset `best`, so one comparison rejects most
        // candidates. `best` stays below `limit`, which keeps the read inside the data.
        if (f.data[c + best] == f.data[p + best]) {
            uint32_t length = common_length(f.data, c, p, limit);
            if (length > best) {
                matches.push_back({length, distance});
                best = length;
                if (best >= limit || best >= enough) break;
            }
        }
        candidate = f.previous[c % RNC_MAX_DISTANCE];
    }
}
