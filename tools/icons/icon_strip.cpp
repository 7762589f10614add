// SPDX-License-Identifier: GPL-2.0-or-later
#include "tools/icons/icon_strip.h"

#include "tools/icons/icon_art.h"

namespace {

// Lays the icons out on one canvas: a first pass over the sizes fixes its dimensions, then both
// grounds are painted, and last each icon is drawn once and blended into the two rows. The grounds
// must come first, because the blend reads the pixel already there.
constexpr uint32_t GAP = 16;
constexpr uint8_t GROUNDS[2][3] = {{236, 236, 232}, {40, 40, 46}};

}  // namespace

IconStrip build_icon_strip() {
    IconStrip strip;
    uint32_t tallest = 0;
    // One gap at the left, then a side and a gap per icon: 16 + 544 + 6 * 16 = 656 for the present
    // sizes.
    strip.width = GAP;
    for (int size : ICON_SIZES) {
        strip.width += static_cast<uint32_t>(size) + GAP;
        tallest = static_cast<uint32_t>(size) > tallest ? static_cast<uint32_t>(size) : tallest;
    }
    const uint32_t row_height = tallest + 2 * GAP;
    strip.height = 2 * row_height;
    strip.rgb.resize(size_t{strip.width} * strip.height * 3u);
    for (uint32_t y = 0; y < strip.height; ++y) {
        const uint8_t* ground = GROUNDS[y / row_height];
        for (uint32_t x = 0; x < strip.width; ++x) {
            for (uint32_t c = 0; c < 3; ++c) strip.rgb[(size_t{y} * strip.width + x) * 3u + c] = ground[c];
        }
    }
    // Each icon stands on the row's foot line, blended over its ground.
    uint32_t left = GAP;
    for (int size : ICON_SIZES) {
        const uint32_t n = static_cast<uint32_t>(size);
        std::vector<uint8_t> icon(icon_bytes(size));
        draw_icon(size, icon);
        for (uint32_t row = 0; row < 2; ++row) {
            // For the 16 pixel icon in the first row, 0 + 16 + 256 - 16 = 256, so it ends at 272
            // like the largest.
            const uint32_t top = row * row_height + GAP + tallest - n;
            for (uint32_t y = 0; y < n; ++y) {
                for (uint32_t x = 0; x < n; ++x) {
                    const uint8_t* p = &icon[(size_t{y} * n + x) * 4u];
                    uint8_t* q = &strip.rgb[(size_t{top + y} * strip.width + left + x) * 3u];
                    for (uint32_t c = 0; c < 3; ++c) {
                        // Adding 127 rounds to nearest; alpha 255 gives exactly the icon's colour
                        // and alpha 0 leaves the ground.
                        q[c] = static_cast<uint8_t>((p[c] * p[3] + q[c] * (255 - p[3]) + 127) / 255);
                    }
                }
            }
        }
        left += n + GAP;
    }
    return strip;
}
