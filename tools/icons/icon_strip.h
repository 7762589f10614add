// SPDX-License-Identifier: GPL-2.0-or-later
// A picture of every icon size side by side, once on a light and once on a
// dark ground, for the README.
#pragma once
#include <cstdint>
#include <vector>

struct IconStrip {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> rgb;  // width x height triples, rows top first
};

IconStrip build_icon_strip();
