// SPDX-License-Identifier: GPL-2.0-or-later
#include "tools/mkdemo/prng.h"

// Starts a stream by mixing the label's hash into the seed, then draws from it; each draw advances
// the caller's Prng, so the order of calls decides the values.
Prng prng_for(uint64_t seed, std::string_view label) {
    uint64_t hash = 0xcbf29ce484222325u;  // FNV-1a over the label
    for (char c : label) {
        hash ^= static_cast<uint8_t>(c);
        hash *= 0x100000001b3u;
    }
    return Prng{seed ^ hash};
}

// splitmix64, answering the high half.
uint32_t prng_next(Prng& prng) {
    prng.state += 0x9e3779b97f4a7c15u;
    uint64_t z = prng.state;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9u;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebu;
    return static_cast<uint32_t>((z ^ (z >> 31)) >> 32);
}

uint32_t prng_below(Prng& prng, uint32_t bound) {
    // Scales the draw instead of taking a remainder: 0x80000000 with bound 100 gives 50.
    return static_cast<uint32_t>((uint64_t{prng_next(prng)} * bound) >> 32);
}

int32_t prng_between(Prng& prng, int32_t low, int32_t high) {
    return low + static_cast<int32_t>(prng_below(prng, static_cast<uint32_t>(high - low + 1)));
}
