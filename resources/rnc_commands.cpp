/*
 * Splits data into commands, each a run of literals and then a match copied from further back.
 * Positions go into hash chains keyed on three bytes, and a search walks one chain from the
 * nearest position to the farthest, weighing length against the cost in bits. A position is
 * searched first and inserted afterwards, so that it cannot match itself, and those before it must
 * be in by then. The last command carries the remaining literals and no match.
 */
#include "resources/rnc_commands.h"

#include <algorithm>

namespace {

constexpr uint32_t MIN_MATCH = 3;
constexpr uint32_t HASH_BITS = 16;
constexpr uint32_t CHAIN_LIMIT = 512;
constexpr uint32_t GOOD_ENOUGH = 512;  // a match this long ends the search
constexpr int32_t NONE = -1;

struct Match {
    uint32_t length = 0;
    uint32_t distance = 0;
};

// Bits a match saves against sending its bytes as literals, roughly: the
// symbols' codes are taken as a few bits each.
int32_t saving(const Match& m) {
    if (m.length < MIN_MATCH) return 0;
    // The decoder adds 1 to the distance and 2 to the length, so these are the values as stored.
    int32_t cost = 7 + static_cast<int32_t>(rnc_extra_bits(m.distance - 1) +
                                            rnc_extra_bits(m.length - 2));
    return static_cast<int32_t>(8 * m.length) - cost;
}

struct MatchFinder {
    std::span<const uint8_t> data;
    std::vector<int32_t> head;
    std::vector<int32_t> previous;  // one link per window position
};

uint32_t hash_at(std::span<const uint8_t> data, uint32_t p) {
    uint32_t key = data[p] | data[p + 1] << 8 | data[p + 2] << 16;
    return (key * 2654435761u) >> (32 - HASH_BITS);
}

void insert(MatchFinder& f, uint32_t p) {
    // The last two positions have no three bytes to hash.
    if (p + MIN_MATCH > f.data.size()) return;
    uint32_t h = hash_at(f.data, p);
    f.previous[p % RNC_MAX_DISTANCE] = f.head[h];
    f.head[h] = static_cast<int32_t>(p);
}

// The ranges may overlap: in six equal bytes, positions 0 and 1 agree for 5, the limit there.
uint32_t common_length(std::span<const uint8_t> data, uint32_t a, uint32_t b, uint32_t limit) {
    uint32_t n = 0;
    while (n < limit && data[a + n] == data[b + n]) ++n;
    return n;
}

// The best match at p among the positions already inserted.
Match find_match(const MatchFinder& f, uint32_t p) {
    Match best;
    uint32_t limit = static_cast<uint32_t>(std::min<size_t>(RNC_MAX_MATCH, f.data.size() - p));
    if (limit < MIN_MATCH) return best;
    int32_t candidate = f.head[hash_at(f.data, p)];
    for (uint32_t steps = 0; candidate != NONE && steps < CHAIN_LIMIT; ++steps) {
        uint32_t distance = p - static_cast<uint32_t>(candidate);
        // Links older than the window have been overwritten by newer positions and must not be
        // followed.
        if (distance > RNC_MAX_DISTANCE) break;
        uint32_t c = static_cast<uint32_t>(candidate);
        // A candidate that differs at this byte cannot be longer than the best, and it lies
        // farther back. The index stays inside the data because a best at the limit has ended the
        // loop.
        if (best.length == 0 || f.data[c + best.length] == f.data[p + best.length]) {
            Match m{common_length(f.data, c, p, limit), distance};
            if (saving(m) > saving(best)) best = m;
            if (best.length >= limit || best.length >= GOOD_ENOUGH) break;
        }
        candidate = f.previous[c % RNC_MAX_DISTANCE];
    }
    return best;
}

}  // namespace

// Lazy parsing: a match is taken only when the one starting a byte later
// would not save more.
std::vector<RncCommand> find_rnc_commands(std::span<const uint8_t> data) {
    MatchFinder f{data, std::vector<int32_t>(size_t{1} << HASH_BITS, NONE),
                  std::vector<int32_t>(RNC_MAX_DISTANCE, NONE)};
    std::vector<RncCommand> commands;
    uint32_t size = static_cast<uint32_t>(data.size());
    uint32_t run_start = 0;
    uint32_t p = 0;
    Match current = find_match(f, p);
    while (p < size) {
        insert(f, p);
        if (saving(current) <= 0) {
            current = find_match(f, ++p);
            continue;
        }
        Match next = p + 1 < size ? find_match(f, p + 1) : Match{};
        if (saving(next) > saving(current)) {
            // The byte passed over joins the literals, as run_start stays put.
            ++p;
            current = next;
            continue;
        }
        commands.push_back({p - run_start, current.distance, current.length});
        // Bytes inside the match are inserted too, so later matches can begin there.
        for (uint32_t q = p + 1; q < p + current.length; ++q) insert(f, q);
        p += current.length;
        run_start = p;
        current = p < size ? find_match(f, p) : Match{};
    }
    // Added even when no literals remain, so empty data gives one command of zeros.
    commands.push_back({size - run_start, 0, 0});
    return commands;
}
