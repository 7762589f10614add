// SPDX-License-Identifier: GPL-2.0-or-later
#include "rnc/rnc_commands.h"

#include "rnc/rnc_match_finder.h"

namespace {

constexpr uint32_t GOOD_ENOUGH = 512;  // a match this long ends the search

// Bits a match saves against sending its bytes as literals, roughly: the
// symbols' codes are taken as a few bits each.
int32_t saving(const RncMatch& m) {
    if (m.length < RNC_MIN_MATCH) return 0;
    int32_t cost = 7 + static_cast<int32_t>(rnc_extra_bits(m.distance - 1) + rnc_extra_bits(m.length - 2));
    return static_cast<int32_t>(8 * m.length) - cost;
}

RncMatch best_match(const RncMatchFinder& f, uint32_t p, std::vector<RncMatch>& found) {
    find_rnc_matches(f, p, GOOD_ENOUGH, found);
    RncMatch best{0, 0};
    for (const RncMatch& m : found) {
        if (saving(m) > saving(best)) best = m;
    }
    return best;
}

}  // namespace

// Lazy parsing: a match is taken only when the one starting a byte later
// would not save more.
std::vector<RncCommand> find_rnc_commands(std::span<const uint8_t> data) {
    RncMatchFinder f = make_rnc_match_finder(data);
    std::vector<RncMatch> found;
    std::vector<RncCommand> commands;
    uint32_t size = static_cast<uint32_t>(data.size());
    uint32_t run_start = 0;
    uint32_t p = 0;
    RncMatch current = best_match(f, p, found);
    while (p < size) {
        insert_rnc_position(f, p);
        if (saving(current) <= 0) {
            current = best_match(f, ++p, found);
            continue;
        }
        RncMatch next = p + 1 < size ? best_match(f, p + 1, found) : RncMatch{0, 0};
        if (saving(next) > saving(current)) {
            ++p;
            current = next;
            continue;
        }
        commands.push_back({p - run_start, current.distance, current.length});
        for (uint32_t q = p + 1; q < p + current.length; ++q) insert_rnc_position(f, q);
        p += current.length;
        run_start = p;
        current = p < size ? best_match(f, p, found) : RncMatch{0, 0};
    }
    commands.push_back({size - run_start, 0, 0});
    return commands;
}
