// SPDX-License-Identifier: GPL-2.0-or-later
#include <algorithm>
#include <array>
#include <bit>

#include "rnc/rnc_commands.h"
#include "rnc/rnc_huffman.h"
#include "rnc/rnc_match_finder.h"

namespace {

// Reworks a parse into one that costs fewer bits under prices learnt from it. A forward pass
// carries the cheapest known cost from each position to those a literal or a match can reach, and
// a walk back from the end turns the winning steps into commands. The seed supplies prices only;
// none of its commands are carried over.
constexpr uint32_t LONG_MATCH = 256;  // taken as it is, without weighing shorter ones
constexpr uint64_t UNREACHED = UINT64_MAX;

uint32_t value_symbol(uint32_t value) { return value < 2 ? value : static_cast<uint32_t>(std::bit_width(value)); }

// Bits each symbol of the three tables costs, learnt from an earlier parse.
struct Prices {
    std::array<uint32_t, 16> runs, distances, lengths;
};

std::array<uint32_t, 16> prices_of(const RncFrequencies& frequencies) {
    RncLengths lengths = rnc_code_lengths(frequencies);
    uint32_t longest = *std::max_element(lengths.begin(), lengths.end());
    std::array<uint32_t, 16> prices{};
    // A symbol the seed never used has no length, yet must stay possible, so it is priced one bit
    // above the longest code.
    for (uint32_t s = 0; s < 16; ++s) prices[s] = lengths[s] != 0 ? lengths[s] : longest + 1;
    return prices;
}

Prices learn_prices(const std::vector<RncCommand>& commands) {
    RncFrequencies runs{}, distances{}, lengths{};
    for (const RncCommand& c : commands) {
        // The seed's runs may be longer than one command can hold; the cap keeps the symbol within
        // the table.
        ++runs[value_symbol(std::min(c.literals, RNC_MAX_LITERAL_RUN))];
        if (c.match_length == 0) continue;
        ++distances[value_symbol(c.distance - 1)];
        ++lengths[value_symbol(c.match_length - 2)];
    }
    return {prices_of(runs), prices_of(distances), prices_of(lengths)};
}

uint32_t value_price(const std::array<uint32_t, 16>& prices, uint32_t value) {
    // 32767 is 15 bits wide, so the cap keeps the symbol at 15 or below.
    return prices[value_symbol(std::min(value, 32767u))] + rnc_extra_bits(std::min(value, 32767u));
}

// The cheapest way found to reach each position. A run's code is paid for
// as the run grows, so that every step's price is added on its own.
struct Path {
    std::vector<uint64_t> cost;
    std::vector<uint32_t> run;     // literals since the last match
    std::vector<uint32_t> length;  // of the match that ends here, 0 for a literal
    std::vector<uint16_t> distance_less_one;
};

void relax(Path& path, uint32_t to, uint64_t cost, uint32_t length, uint32_t distance) {
    if (cost >= path.cost[to]) return;
    path.cost[to] = cost;
    // A match ends here, so the literal run starts again from nothing.
    path.run[to] = 0;
    path.length[to] = length;
    path.distance_less_one[to] = static_cast<uint16_t>(distance - 1);
}

std::vector<RncCommand> trace_back(const Path& path, uint32_t size) {
    std::vector<RncCommand> reversed;
    // Walking backwards, a match is met before the literals that precede it, so a command is
    // pushed only when the next match is reached. Two literals, a match of 3 and one literal come
    // out as {1, 0, 0}, then {2, d, 3}, and are reversed at the end. Empty data give one empty
    // command.
    RncCommand last{0, 0, 0};  // the command whose run is being counted
    for (uint32_t p = size; p > 0;) {
        if (path.length[p] == 0) {
            ++last.literals;
            --p;
            continue;
        }
        reversed.push_back(last);
        last = {0, path.distance_less_one[p] + 1u, path.length[p]};
        p -= path.length[p];
    }
    reversed.push_back(last);
    return std::vector<RncCommand>(reversed.rbegin(), reversed.rend());
}

}  // namespace

std::vector<RncCommand> refine_rnc_commands(std::span<const uint8_t> data, const std::vector<RncCommand>& seed) {
    Prices prices = learn_prices(seed);
    uint32_t size = static_cast<uint32_t>(data.size());
    Path path{std::vector<uint64_t>(size + 1, UNREACHED), std::vector<uint32_t>(size + 1, 0),
              std::vector<uint32_t>(size + 1, 0), std::vector<uint16_t>(size + 1, 0)};
    // The first run's code is paid for in advance; literals then add only the difference as the
    // run grows.
    path.cost[0] = value_price(prices.runs, 0);
    RncMatchFinder f = make_rnc_match_finder(data);
    std::vector<RncMatch> found;
    for (uint32_t p = 0; p < size;) {
        uint64_t here = path.cost[p];
        uint32_t run = path.run[p];
        // `here` already holds the price of the current run, so that is exchanged for the price of
        // the longer one. From 3 to 4 literals, symbol 2 gives way to symbol 3.
        uint64_t literal = here + 8 + value_price(prices.runs, run + 1) - value_price(prices.runs, run);
        if (literal < path.cost[p + 1]) {
            path.cost[p + 1] = literal;
            path.run[p + 1] = run + 1;
            path.length[p + 1] = 0;
        }
        find_rnc_matches(f, p, LONG_MATCH, found);
        insert_rnc_position(f, p);
        // Each match also pays for the empty run that follows it.
        uint64_t new_run = here + value_price(prices.runs, 0);
        if (!found.empty() && found.back().length >= LONG_MATCH) {
            const RncMatch& m = found.back();
            relax(path, p + m.length,
                  new_run + value_price(prices.distances, m.distance - 1) +
                      value_price(prices.lengths, m.length - 2),
                  m.length, m.distance);
            // Positions inside a long match are not searched, but later ones must still be able to
            // find them.
            for (uint32_t q = p + 1; q < p + m.length; ++q) insert_rnc_position(f, q);
            p += m.length;
            continue;
        }
        // Each length is priced at its nearest distance. With matches of 4 at 10 and 7 at 300,
        // lengths 3 and 4 use distance 10, and 5 to 7 use 300.
        uint32_t shorter = RNC_MIN_MATCH - 1;
        for (const RncMatch& m : found) {
            uint64_t base = new_run + value_price(prices.distances, m.distance - 1);
            for (uint32_t length = shorter + 1; length <= m.length; ++length) {
                relax(path, p + length, base + value_price(prices.lengths, length - 2), length, m.distance);
            }
            shorter = m.length;
        }
        ++p;
    }
    return trace_back(path, size);
}
