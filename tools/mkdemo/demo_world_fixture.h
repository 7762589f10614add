// SPDX-License-Identifier: GPL-2.0-or-later
// One demo world per test program, made on first use and removed at exit,
// with the helpers the tests judge it by.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "rnc/rnc.h"
#include "tools/mkdemo/demo_world.h"

struct DemoWorld {
    std::string dir;
    int result = -1;

    DemoWorld() {
        char pattern[] = "/tmp/kest-demo-XXXXXX";
        if (mkdtemp(pattern) == nullptr) return;
        dir = pattern;
        result = make_demo_world(dir.c_str());
    }
    ~DemoWorld() {
        if (!dir.empty()) std::filesystem::remove_all(dir);
    }
};

inline const DemoWorld& demo_world() {
    static const DemoWorld world;
    return world;
}

inline std::vector<uint8_t> read_host_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The content of a stored file: unpacked when it carries the packed header.
inline std::vector<uint8_t> unpacked(const std::vector<uint8_t>& stored) {
    RncHeader header{};
    if (!read_rnc_header(stored.data(), static_cast<uint32_t>(stored.size()), &header)) return stored;
    std::vector<uint8_t> out(header.unpacked_size + header.leeway + stored.size());
    const uint32_t size = unpack_rnc(stored.data(), static_cast<uint32_t>(stored.size()), out.data(),
                                     static_cast<uint32_t>(out.size()));
    if (size == RNC_FAILED) return {};
    out.resize(size);
    return out;
}

struct ShownColour {
    uint8_t r, g, b;
    bool operator==(const ShownColour&) const = default;
};

// A palette entry as the display shows it: 6 bits widened to 8.
inline ShownColour shown_colour(const std::vector<uint8_t>& palette, uint32_t entry) {
    auto widen = [](uint8_t v) {
        const uint8_t w = v & 63;
        return static_cast<uint8_t>((w << 2) | (w >> 4));
    };
    const size_t at = size_t{3} * entry;
    return {widen(palette[at]), widen(palette[at + 1]), widen(palette[at + 2])};
}

// WCAG relative luminance and contrast ratio.
inline double relative_luminance(ShownColour c) {
    auto linear = [](uint8_t v) {
        const double s = v / 255.0;
        return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
}

inline double contrast_ratio(ShownColour a, ShownColour b) {
    const double la = relative_luminance(a), lb = relative_luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}
