// SPDX-License-Identifier: GPL-2.0-or-later
#include "tools/mkdemo/demo_palette.h"

namespace {

struct Rgb6 {
    uint8_t r, g, b;
};

void set_entry(std::span<uint8_t, DEMO_PALETTE_BYTES> palette, size_t index, Rgb6 c) {
    palette[3 * index] = c.r;
    palette[3 * index + 1] = c.g;
    palette[3 * index + 2] = c.b;
}

uint8_t mix(uint8_t a, uint8_t b, int step, int steps) {
    // Half of `steps` is added before dividing, to round to nearest. The second panel shade mixes
    // 3 and 5 at step 21 of 64: (129 + 105 + 32) / 64 gives 4, where plain division would give 3.
    return static_cast<uint8_t>((a * (steps - step) + b * step + steps / 2) / steps);
}

Rgb6 mix(Rgb6 a, Rgb6 b, int step, int steps) {
    return {mix(a.r, b.r, step, steps), mix(a.g, b.g, step, steps), mix(a.b, b.b, step, steps)};
}

// A ramp of `count` entries through the given key colours, evenly spaced.
void set_ramp(std::span<uint8_t, DEMO_PALETTE_BYTES> palette, uint32_t first, int count,
              std::span<const Rgb6> keys) {
    // Needs at least two keys, and a count of at least two, because the position below is divided
    // by count - 1.
    const int spans = static_cast<int>(keys.size()) - 1;
    for (int i = 0; i < count; ++i) {
        // Whole-number positions: the sky has 64 entries over 5 spans, so entry 1 lies at 320 / 63
        // = 5 and entry 63 at exactly 320.
        const int along = i * spans * 64 / (count - 1);  // 64ths of a span
        // The last entry falls on the end of the final span, where no further key follows. Holding
        // the sky's key at 4 leaves 320 - 256 = 64 steps of 64, which is the last colour itself.
        const int key = along / 64 < spans ? along / 64 : spans - 1;
        set_entry(palette, first + static_cast<uint32_t>(i),
                  mix(keys[static_cast<size_t>(key)], keys[static_cast<size_t>(key) + 1], along - key * 64, 64));
    }
}

// Dusk: deep indigo at the zenith, through violet and rose, to amber at the horizon.
constexpr Rgb6 SKY_KEYS[] = {{2, 2, 10}, {8, 5, 22}, {20, 9, 31}, {38, 15, 32}, {55, 26, 24}, {62, 42, 20}};
// Two keys make a single span, so the first and last of the six ridge shades are exactly these
// colours and the four between are mixed.
constexpr Rgb6 FAR_RIDGE[] = {{44, 26, 38}, {27, 17, 33}};
constexpr Rgb6 MID_RIDGE[] = {{24, 12, 26}, {11, 6, 18}};
constexpr Rgb6 NEAR_RIDGE[] = {{7, 4, 11}, {2, 1, 5}};
// Three keys over eight shades: the middle colour falls between the fourth and fifth entries and
// is approached but not stored exactly.
constexpr Rgb6 TITLE_FACE[] = {{63, 60, 36}, {63, 46, 12}, {52, 22, 6}};
constexpr Rgb6 SUBTITLE[] = {{58, 56, 63}, {38, 34, 52}};
constexpr Rgb6 PANEL[] = {{3, 4, 11}, {5, 6, 15}};
constexpr Rgb6 STARS[] = {{30, 28, 40}, {63, 62, 56}};
constexpr Rgb6 SUN[] = {{63, 58, 40}, {63, 45, 24}};

}  // namespace

// Clears everything first, then paints entries by their named index. The ranges do not overlap, so
// the order of the calls below has no effect; a new colour must keep to a free index, or the later
// write wins.
void build_demo_palette(std::span<uint8_t, DEMO_PALETTE_BYTES> palette) {
    // Leaves black in entry 0 and in the gaps between the named ranges, such as 102 and 103 after
    // the six far ridge shades.
    for (uint8_t& v : palette) v = 0;
    set_entry(palette, INK_OUTLINE, {3, 2, 7});
    set_ramp(palette, PANEL_FIRST, PANEL_SHADES, PANEL);
    set_entry(palette, PANEL_RIM_LIGHT, {42, 33, 16});
    set_entry(palette, PANEL_RIM_DARK, {1, 1, 4});
    set_entry(palette, SHADOW, {4, 2, 8});
    set_entry(palette, POINTER_CAP, {60, 50, 30});

    // Flag colours close to the official ones, in 6 bits.
    set_entry(palette, UNION_BLUE, {0, 9, 27});
    set_entry(palette, FLAG_WHITE, {63, 63, 63});
    set_entry(palette, UNION_RED, {50, 4, 12});
    set_entry(palette, FRENCH_BLUE, {0, 21, 41});
    set_entry(palette, FRENCH_RED, {59, 16, 13});
    set_entry(palette, FLAG_MOUNT, {2, 1, 5});

    set_entry(palette, POINTER_FILL, {63, 63, 63});
    set_entry(palette, POINTER_SAND, {63, 48, 14});
    set_entry(palette, POINTER_GLASS, {46, 54, 62});

    // The installer's text and bar colours: bright, far apart in hue.
    set_entry(palette, TEXT_GOLD, {63, 51, 14});
    set_entry(palette, TEXT_SKY, {30, 52, 63});
    set_entry(palette, TEXT_LEAF, {36, 60, 28});
    set_entry(palette, TEXT_WHITE, {63, 63, 63});

    set_ramp(palette, STAR_FIRST, STAR_SHADES, STARS);
    set_entry(palette, KESTREL_BODY, {4, 2, 9});
    set_entry(palette, KESTREL_RIM, {60, 34, 14});
    set_ramp(palette, SUN_FIRST, SUN_SHADES, SUN);
    set_ramp(palette, SKY_FIRST, SKY_SHADES, SKY_KEYS);
    set_ramp(palette, RIDGE_FAR_FIRST, RIDGE_SHADES, FAR_RIDGE);
    set_ramp(palette, RIDGE_MID_FIRST, RIDGE_SHADES, MID_RIDGE);
    set_ramp(palette, RIDGE_NEAR_FIRST, RIDGE_SHADES, NEAR_RIDGE);
    set_entry(palette, SNOW_LIT, {56, 50, 58});
    set_entry(palette, SNOW_SHADE, {40, 34, 48});
    set_ramp(palette, TITLE_FACE_FIRST, TITLE_FACE_SHADES, TITLE_FACE);
    set_entry(palette, TITLE_HIGHLIGHT, {63, 63, 52});
    set_entry(palette, TITLE_SHADOW, {6, 2, 12});
    set_ramp(palette, SUBTITLE_FIRST, SUBTITLE_SHADES, SUBTITLE);
    set_entry(palette, LABEL_LIGHT, {56, 54, 63});

    // Stored as white already, so the file agrees with what the display shows once they are
    // forced.
    set_entry(palette, RUNTIME_WHITE_A, {63, 63, 63});
    set_entry(palette, RUNTIME_WHITE_B, {63, 63, 63});
}
