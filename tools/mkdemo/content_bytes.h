// SPDX-License-Identifier: GPL-2.0-or-later
// Little helpers shared by the content generators.
#pragma once
#include <cstdint>
#include <string_view>

#include "tools/mkdemo/game_content.h"
#include "tools/mkdemo/prng.h"

inline void put_le16(Bytes& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

inline void put_le32(Bytes& out, uint32_t v) {
    put_le16(out, v & 0xFFFF);
    put_le16(out, v >> 16);
}

inline void put_text(Bytes& out, std::string_view text) { out.insert(out.end(), text.begin(), text.end()); }

// Small numbers far more often than large ones, as in real data.
inline uint32_t skewed_below(Prng& prng, uint32_t bound) {
    return prng_below(prng, bound) * prng_below(prng, bound) / bound;
}
