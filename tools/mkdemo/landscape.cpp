// SPDX-License-Identifier: GPL-2.0-or-later
#include "tools/mkdemo/landscape.h"

#include <algorithm>
#include <array>

#include "tools/mkdemo/demo_palette.h"
#include "tools/mkdemo/prng.h"

namespace {

using Ridge = std::array<int, PICTURE_WIDTH + 1>;

// Midpoint displacement between the two ends, roughness shrinking with the span.
void displace(Ridge& ridge, Prng& prng, int from, int to, int roughness) {
    // Neighbouring columns have none between them, which ends the recursion.
    if (to - from < 2) return;
    const int middle = (from + to) / 2;
    // The reach shrinks with the span: roughness 48 over the full 320 columns gives 48 + 32 = 80,
    // while a span of 2 gives 0 + 0 and is raised to 1.
    const int reach = std::max(1, roughness * (to - from) / PICTURE_WIDTH + (to - from) / 10);
    // The middle must be set before the recursion, since both halves read it as one of their ends.
    ridge[static_cast<size_t>(middle)] = (ridge[static_cast<size_t>(from)] + ridge[static_cast<size_t>(to)]) / 2 +
                                         prng_between(prng, -reach, reach);
    // Both halves draw from the same generator, so swapping these calls would give a different
    // ridge for the same seed.
    displace(ridge, prng, from, middle, roughness);
    displace(ridge, prng, middle, to, roughness);
}

// A ridge line, opened into a valley where the sun goes down.
Ridge make_ridge(Prng& prng, int base, int roughness, int valley_x, int valley_depth) {
    Ridge ridge{};
    ridge[0] = base + prng_between(prng, -6, 6);
    // The extra element at PICTURE_WIDTH holds the right end, and lets paint_ridge look one column
    // past the last visible one.
    ridge[PICTURE_WIDTH] = base + prng_between(prng, -6, 6);
    displace(ridge, prng, 0, PICTURE_WIDTH, roughness);
    constexpr int VALLEY_HALF_WIDTH = 56;
    for (int x = 0; x <= PICTURE_WIDTH; ++x) {
        const int away = x > valley_x ? x - valley_x : valley_x - x;
        if (away < VALLEY_HALF_WIDTH) {
            // Rows count downwards, so adding lowers the ridge. With a depth of 16 the valley
            // floor drops by 16, a column 28 away by 16 * 28 / 56 = 8, and one 56 away not at all.
            ridge[static_cast<size_t>(x)] += valley_depth * (VALLEY_HALF_WIDTH - away) / VALLEY_HALF_WIDTH;
        }
    }
    return ridge;
}

// Pines along the near ridge: narrow dark triangles.
void paint_pines(Picture& picture, Prng& prng, const Ridge& ridge, uint8_t colour) {
    for (int x = prng_between(prng, 0, 6); x < PICTURE_WIDTH; x += prng_between(prng, 4, 11)) {
        const int height = prng_between(prng, 4, 10);
        // The foot sits two rows below the ridge top, so the pine is rooted in the ridge.
        const int foot = ridge[static_cast<size_t>(x)] + 2;
        for (int up = 0; up < height; ++up) {
            // A pine of height 10 has half = 3 at the foot, seven pixels across, and narrows to a
            // single pixel in its top two rows.
            const int half = (height - up) / 3;
            for (int dx = -half; dx <= half; ++dx) put_pixel(picture, x + dx, foot - up, colour);
        }
    }
}

// Faces turned towards the sun get the lit shades; depth darkens downwards.
void paint_ridge(Picture& picture, const Ridge& ridge, uint8_t first, int sun_x, int snow_line) {
    for (int x = 0; x < PICTURE_WIDTH; ++x) {
        const int top = ridge[static_cast<size_t>(x)];
        // A positive slope means the ridge falls to the right, as rows count downwards; left of
        // the sun that is the face turned towards it. At column 0 the clamp compares the column
        // itself with its right neighbour.
        const int slope = ridge[static_cast<size_t>(std::min(x + 1, PICTURE_WIDTH))] -
                          ridge[static_cast<size_t>(std::max(x - 1, 0))];
        const bool lit = x < sun_x ? slope > 0 : slope < 0;
        // A ridge top above the picture starts at row 0, but depth is still measured from the real
        // top.
        for (int y = std::max(top, 0); y < PICTURE_HEIGHT; ++y) {
            const int depth = y - top;
            // The higher the peak, the deeper its snow: a top at 98 under a snow line of 118 gets
            // 20 / 2 + 1 = 11 rows. A snow line of 0 leaves any top inside the picture bare.
            if (top < snow_line && depth < (snow_line - top) / 2 + 1) {
                put_pixel(picture, x, y, lit ? SNOW_LIT : SNOW_SHADE);
                continue;
            }
            // A lit rim on the sunward faces, then the ridge's body darkening slowly.
            int shade = std::min(RIDGE_SHADES - 1, 2 + (depth + dither_threshold(x, y)) / 24);
            // The body shade computed above starts at 2, so shades 0 and 1 are kept for the rim:
            // three rows on each face, and five more of shade 1 on lit faces.
            if (depth < 3) shade = lit ? 0 : 1;
            else if (lit && depth < 8) shade = 1;
            put_pixel(picture, x, y, static_cast<uint8_t>(first + shade));
        }
    }
}

}  // namespace

void paint_sky(Picture& picture) {
    for (int y = 0; y < PICTURE_HEIGHT; ++y) {
        for (int x = 0; x < PICTURE_WIDTH; ++x) {
            // The position is counted in sixteenths of a shade, to match the 16 dither thresholds.
            // At 24, one and a half shades, thresholds of 8 and more reach shade 2 and the rest
            // stay at 1, an even mix. Rows below HORIZON_ROW keep the last shade.
            const int along = std::min(y, HORIZON_ROW) * (SKY_SHADES - 1) * 16 / HORIZON_ROW;
            const int shade = std::min(SKY_SHADES - 1, (along + dither_threshold(x, y)) / 16);
            put_pixel(picture, x, y, static_cast<uint8_t>(SKY_FIRST + shade));
        }
    }
}

void paint_stars(Picture& picture, uint64_t seed) {
    Prng prng = prng_for(seed, "stars");
    for (int i = 0; i < 90; ++i) {
        const int x = prng_between(prng, 0, PICTURE_WIDTH - 1);
        // Fewer and fainter towards the glow of the horizon.
        const int y = static_cast<int>(prng_below(prng, 96) * prng_below(prng, 96) / 96);
        // y reaches 95 * 95 / 96 = 94 at most, so the fade runs from 0 to 3.
        const int fade = std::min(STAR_SHADES - 1, y / 26);
        const int brightness = std::max(0, prng_between(prng, 0, STAR_SHADES - 1) - fade);
        put_pixel(picture, x, y, static_cast<uint8_t>(STAR_FIRST + brightness));
        // Full brightness needs a fade of 0, so only stars above row 26 can get a glint. Its arms
        // may fall outside the picture, where put_pixel drops them.
        if (brightness == STAR_SHADES - 1 && i % 3 == 0) {
            const uint8_t glint = static_cast<uint8_t>(STAR_FIRST + 1);
            put_pixel(picture, x - 1, y, glint);
            put_pixel(picture, x + 1, y, glint);
            put_pixel(picture, x, y - 1, glint);
            put_pixel(picture, x, y + 1, glint);
        }
    }
}

void paint_sun(Picture& picture, Point centre, int radius) {
    // Glow rings first, the disc last; the rings are dithered into the sky.
    for (int ring = SUN_SHADES - 1; ring >= 1; --ring) {
        // Each ring is painted as a whole dithered disc, so the widest must come first for the
        // smaller ones to cover its middle.
        const int r = radius + ring * 5;
        for (int dy = -r; dy <= r; ++dy) {
            for (int dx = -r; dx <= r; ++dx) {
                const int d2 = dx * dx + dy * dy;
                const int inner = (r - 5) * (r - 5);
                if (d2 > r * r) continue;
                const int x = centre.x + dx, y = centre.y + dy;
                // Falls from about 16 at the inner radius to 0 at the outer one. For r = 25 and d2
                // = 500 it is 125 * 16 / 226 = 8, so thresholds 9 to 15 are skipped and those
                // pixels keep what lies beneath.
                const int edge = (r * r - d2) * 16 / (r * r - inner + 1);
                if (d2 > inner && edge < dither_threshold(x, y)) continue;
                put_pixel(picture, x, y, static_cast<uint8_t>(SUN_FIRST + ring));
            }
        }
    }
    fill_ellipse(picture, centre, radius, radius, SUN_FIRST);
}

void paint_ridges(Picture& picture, uint64_t seed, int sun_x) {
    // One generator serves the three ridges and then the pines, so adding or reordering draws
    // changes everything drawn after them.
    Prng prng = prng_for(seed, "ridges");
    const Ridge far_ridge = make_ridge(prng, 128, 48, sun_x, 16);
    const Ridge mid_ridge = make_ridge(prng, 164, 30, sun_x, 10);
    const Ridge near_ridge = make_ridge(prng, 186, 16, sun_x - 30, 4);
    // Each ridge is filled down to the bottom of the picture, so they must be painted from far to
    // near.
    paint_ridge(picture, far_ridge, RIDGE_FAR_FIRST, sun_x, 118);
    paint_ridge(picture, mid_ridge, RIDGE_MID_FIRST, sun_x, 0);
    paint_ridge(picture, near_ridge, RIDGE_NEAR_FIRST, sun_x, 0);
    paint_pines(picture, prng, near_ridge, static_cast<uint8_t>(RIDGE_NEAR_FIRST + RIDGE_SHADES - 1));
}
