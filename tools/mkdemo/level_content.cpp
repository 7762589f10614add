// SPDX-License-Identifier: GPL-2.0-or-later
#include "tools/mkdemo/game_content.h"

#include <algorithm>
#include <cstdio>
#include <string_view>
#include <vector>

#include "tools/mkdemo/content_bytes.h"

namespace {

// Generates levels, mission scripts and option tables, each from a generator keyed by the seed and
// a label, so that the same arguments give the same bytes. Each function appends rows, lines or
// records until the requested size is reached, then cuts the result to exactly that size, which
// can leave the last one incomplete. The word lists supply the mission scripts in either language
// and the names in the option tables.
constexpr std::string_view MISSION_WORDS_EN[] = {"SCOUT", "ESCORT", "CONVOY", "RIDGE", "VALLEY",
                                                 "TOWER", "BRIDGE", "PATROL", "NORTH", "SOUTH"};
// Kept in the same order as the English list, so that a draw picks the matching word in either
// language.
constexpr std::string_view MISSION_WORDS_FR[] = {"ECLAIREUR", "ESCORTE", "CONVOI",     "CRETE", "VALLEE",
                                                 "TOUR",      "PONT",    "PATROUILLE", "NORD",  "SUD"};

}  // namespace

Bytes make_level(uint64_t seed, std::string_view label, uint32_t size) {
    Prng prng = prng_for(seed, label);
    Bytes out;
    out.reserve(size);
    const uint32_t width = 64 + 16 * prng_below(prng, 5);
    // Terrain gets about a third of the file at two bytes a tile: 65536 bytes and a width of 64
    // give 21845 / 128 = 170 rows.
    const uint32_t height = std::max<uint32_t>(16, std::min<uint32_t>(256, size / 3 / (2 * width)));
    put_text(out, "KLVL");
    put_le16(out, 2);
    put_le16(out, width);
    put_le16(out, height);
    // Terrain: each row follows the one above, with runs of the same tile.
    std::vector<uint32_t> above(width, 1);
    // The minimum of 16 rows can be too much for a small size, so the loop also stops before a row
    // that would reach it.
    for (uint32_t y = 0; y < height && out.size() + 2 * size_t{width} < size; ++y) {
        uint32_t tile = above[0];
        for (uint32_t x = 0; x < width; ++x) {
            // About one tile in eight picks up the tile above again, and one in 24 starts a new
            // one from 1 to 40; otherwise the run goes on. above[x] still holds the previous row
            // here, as it is overwritten only after this read.
            if (prng_below(prng, 8) == 0) tile = above[x];
            if (prng_below(prng, 24) == 0) tile = 1 + prng_below(prng, 40);
            above[x] = tile;
            put_le16(out, tile);
        }
    }
    // Objects: type, position, heading and flags.
    while (out.size() < size) {
        // Each object takes 8 bytes. Positions are in sixteenths of a tile, and the heading is one
        // of eight multiples of 32, from 0 to 224, so it fits a byte.
        out.push_back(static_cast<uint8_t>(1 + skewed_below(prng, 30)));
        out.push_back(0);
        put_le16(out, prng_below(prng, width * 16));
        put_le16(out, prng_below(prng, height * 16));
        out.push_back(static_cast<uint8_t>(prng_below(prng, 8) * 32));
        out.push_back(static_cast<uint8_t>(skewed_below(prng, 4)));
    }
    out.resize(size);
    return out;
}

Bytes make_mission(uint64_t seed, std::string_view label, uint32_t size, bool french) {
    Prng prng = prng_for(seed, label);
    const std::string_view* words = french ? MISSION_WORDS_FR : MISSION_WORDS_EN;
    const size_t word_count = french ? std::size(MISSION_WORDS_FR) : std::size(MISSION_WORDS_EN);
    Bytes out;
    // The spare 128 bytes take the overshoot of the last line, which is at most 127 characters
    // long.
    out.reserve(size + 128);
    char line[128];
    std::snprintf(line, sizeof line, "; MISSION %.*s\r\n", static_cast<int>(label.size()), label.data());
    put_text(out, line);
    uint32_t step = 0;
    while (out.size() < size) {
        const std::string_view a = words[prng_below(prng, static_cast<uint32_t>(word_count))];
        const std::string_view b = words[prng_below(prng, static_cast<uint32_t>(word_count))];
        // All four values are drawn for each line, even when its kind leaves some unused, so each
        // step takes the same draws whatever the kind.
        const uint32_t x = prng_below(prng, 128), y = prng_below(prng, 128);
        switch (prng_below(prng, 4)) {
        case 0:
            // The heading is a multiple of 45 degrees: x = 13 gives 45 * 5 = 225. A string_view
            // need not end in a null, hence the explicit lengths.
            std::snprintf(line, sizeof line,
                          french ? "UNITE %.*s %u EN %u %u CAP %u\r\n" : "UNIT %.*s %u AT %u %u HEADING %u\r\n",
                          static_cast<int>(a.size()), a.data(), step, x, y, 45 * (x % 8));
            break;
        case 1:
            std::snprintf(line, sizeof line,
                          french ? "DECLENCHEUR %u QUAND %.*s ATTEINT %.*s\r\n"
                                 : "TRIGGER %u WHEN %.*s REACHES %.*s\r\n",
                          step, static_cast<int>(a.size()), a.data(), static_cast<int>(b.size()), b.data());
            break;
        case 2:
            std::snprintf(line, sizeof line, french ? "OBJECTIF %.*s %.*s\r\n" : "OBJECTIVE %.*s %.*s\r\n",
                          static_cast<int>(a.size()), a.data(), static_cast<int>(b.size()), b.data());
            break;
        default:
            std::snprintf(line, sizeof line, french ? "ATTENDRE %u\r\n" : "WAIT %u\r\n", 10 * (x % 30));
            break;
        }
        put_text(out, line);
        ++step;
    }
    out.resize(size);
    return out;
}

Bytes make_option_table(uint64_t seed, std::string_view label, uint32_t size) {
    Prng prng = prng_for(seed, label);
    Bytes out;
    out.reserve(size + 32);
    uint32_t record = 0;
    while (out.size() < size) {
        // 32-byte records: a 16-byte name, four small settings, a start
        // position and two flags, each 16 bits.
        const std::string_view word =
            MISSION_WORDS_EN[prng_below(prng, static_cast<uint32_t>(std::size(MISSION_WORDS_EN)))];
        char name[17];
        // The remainder keeps the number to three digits, so the longest name, six letters, a
        // space and three digits, fits the 16-byte field.
        std::snprintf(name, sizeof name, "%.*s %u", static_cast<int>(word.size()), word.data(), record % 1000u);
        const size_t start = out.size();
        put_text(out, name);
        // Pads the name with zeros, so the settings start at offset 16 whatever its length.
        out.resize(start + 16, 0);
        // The limits for the four settings are 10, 40, 70 and 100.
        for (uint32_t i = 0; i < 4; ++i) put_le16(out, skewed_below(prng, 10 + 30 * i));
        put_le16(out, prng_below(prng, 4096));
        put_le16(out, prng_below(prng, 4096));
        put_le16(out, prng_below(prng, 2));
        // Sets exactly one of the low eight bits, a value from 1 to 128.
        put_le16(out, 1u << prng_below(prng, 8));
        ++record;
    }
    out.resize(size);
    return out;
}
