// SPDX-License-Identifier: GPL-2.0-or-later
// A small seeded generator of its own, so that every world is the same byte
// for byte whatever the standard library's distributions do.
#pragma once
#include <cstdint>
#include <string_view>

struct Prng {
    uint64_t state;
};

// A stream of its own for every label, so files do not depend on each other.
Prng prng_for(uint64_t seed, std::string_view label);
uint32_t prng_next(Prng& prng);
uint32_t prng_below(Prng& prng, uint32_t bound);              // 0 .. bound-1; bound > 0
int32_t prng_between(Prng& prng, int32_t low, int32_t high);  // low .. high inclusive
