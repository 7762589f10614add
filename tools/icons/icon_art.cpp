// SPDX-License-Identifier: GPL-2.0-or-later
#include "tools/icons/icon_art.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

#include "host/png_file.h"
#include "tools/mkdemo/demo_palette.h"
#include "tools/mkdemo/kestrel_art.h"

namespace {

// Icon coordinates run from 0 to 1 across the tile, y downwards.
constexpr double TILE_MARGIN = 0.03;
constexpr double TILE_CORNER = 0.15;
constexpr double SUN_Y = 0.60;
constexpr double SUN_RADIUS = 0.17;
constexpr double SUN_GLOW = 0.20;  // the glow's reach beyond the disc
constexpr double RIDGE_Y = 0.86;
constexpr int SAMPLES = 8;  // per pixel and axis

struct Rgb {
    double r, g, b;
};

struct Colours {
    std::array<Rgb, 256> entry;
};

Rgb mix(Rgb a, Rgb b, double t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }

// The demo palette as the screen shows it.
Colours demo_colours() {
    std::array<uint8_t, DEMO_PALETTE_BYTES> palette{};
    build_demo_palette(palette);
    std::array<uint8_t, 256> indices{};
    for (uint32_t i = 0; i < 256; ++i) indices[i] = static_cast<uint8_t>(i);
    std::array<uint8_t, 768> rgb{};
    palette_to_rgb(palette.data(), indices.data(), 256, rgb.data());
    Colours c{};
    for (size_t i = 0; i < 256; ++i)
        c.entry[i] = {double(rgb[3 * i]), double(rgb[3 * i + 1]), double(rgb[3 * i + 2])};
    return c;
}

// The sky's ramp from entry `first`, smooth between its entries: t = 0 is the
// top of the tile.
Rgb sky(const Colours& c, double first, double t) {
    constexpr double LAST = SKY_SHADES - 1;
    const double at = first + (LAST - first) * std::clamp(t, 0.0, 1.0);
    const int below = std::min(static_cast<int>(at), SKY_SHADES - 2);
    return mix(c.entry[SKY_FIRST + below], c.entry[SKY_FIRST + below + 1], at - below);
}

// At 16 pixels the shapes give a blot: the bird is set by hand there, pixel
// by pixel after the shapes' own coverage, with the head clear of the wings.
constexpr std::string_view SMALL_BIRD[16] = {
    "                ", "                ", "                ", "  ##        ##  ",
    "  ###  ##  ###  ", "   ### ## ###   ", "    ########    ", "     ######     ",
    "      ####      ", "       ##       ", "       ##       ", "      ####      ",
    "      ####      ", "                ", "                ", "                ",
};

struct Style {
    double pixel;      // one pixel, in icon units
    double bird_unit;  // icon units per pixel of the title art
    double bird_top;   // where the wing tips reach
    double bold;       // growth of the bird all round
    double rim;        // the rim light's depth
    double tile_half;  // the tile's half side, its edge on a pixel boundary
    double outline;    // the tile's dark edge, whole pixels
    double sky_first;  // the sky entry at the top of the tile
    bool ridge;
    bool hand_set;  // the bird of SMALL_BIRD instead of the shapes
};

// Below 48 pixels the bird is drawn bolder on a lighter sky, without a rim
// thinner than a pixel that would only muddy the wings; at 16 it is set by
// hand, without the ridge its tail would run into.
Style style_for(int size) {
    const double pixel = 1.0 / size;
    const double margin = std::round(TILE_MARGIN * size) * pixel;
    const double outline = std::max(1.0, std::round(0.012 * size)) * pixel;
    Style s{pixel, 0.0150, 0.15, 0, 0.0150 * 1.2, 0.5 - margin, outline, 18, true, false};
    if (size < 48) {
        s.bold = pixel * 0.3;
        s.rim = 0;
        s.sky_first = 26;
    }
    if (size == 16) {
        s.sky_first = 32;
        s.ridge = false;
        s.hand_set = true;
    }
    return s;
}

bool inside_oval(const Oval& oval, double x, double y) {
    // fill_ellipse fills whole pixels around the centre pixel: half a pixel
    // more each way. Centred on the wings' axis, so that the bird is symmetric.
    const double dx = (x - oval.centre.x) / (oval.radius_x + 0.5);
    const double dy = (y - (oval.centre.y + 0.5)) / (oval.radius_y + 0.5);
    return dx * dx + dy * dy <= 1.0;
}

// The silhouette in the title art's pixels, the body's middle at (0, 0).
bool inside_kestrel(double x, double y) {
    return inside_polygon(KESTREL_LEFT_WING, x, y) || inside_polygon(KESTREL_LEFT_WING, -x, y) ||
           inside_polygon(KESTREL_TAIL, x, y) || inside_oval(KESTREL_BODY_OVAL, x, y) ||
           inside_oval(KESTREL_HEAD_OVAL, x, y);
}

// The bird in icon coordinates.
bool inside_bird(const Style& s, double u, double v) {
    if (s.hand_set) {
        const int row = std::clamp(static_cast<int>(v * 16), 0, 15);
        const int column = std::clamp(static_cast<int>(u * 16), 0, 15);
        return SMALL_BIRD[row][static_cast<size_t>(column)] == '#';
    }
    constexpr double WING_TIP = -21;  // the highest corner of the wing, in art pixels
    const double x = (u - 0.5) / s.bird_unit;
    const double y = (v - s.bird_top) / s.bird_unit + WING_TIP;
    if (inside_kestrel(x, y)) return true;
    if (s.bold <= 0) return false;
    const double reach = s.bold / s.bird_unit;
    for (int k = 0; k < 8; ++k) {
        const double angle = k * 3.14159265358979 / 4;
        if (inside_kestrel(x + reach * std::cos(angle), y + reach * std::sin(angle))) return true;
    }
    return false;
}

// How far inside the rounded tile the point lies (negative: outside).
double tile_depth(const Style& s, double u, double v) {
    const double inner = s.tile_half - TILE_CORNER;
    const double dx = std::max(std::abs(u - 0.5) - inner, 0.0);
    const double dy = std::max(std::abs(v - 0.5) - inner, 0.0);
    if (dx > 0 && dy > 0) return TILE_CORNER - std::hypot(dx, dy);
    return s.tile_half - std::max(std::abs(u - 0.5), std::abs(v - 0.5));
}

// A low ridge across the foot of the tile, higher to the left as in the title.
double ridge_top(double u) { return RIDGE_Y + 0.03 * std::sin(u * 5.0 + 0.6) + 0.04 * (u - 0.5); }

// The colour at one point of the tile (inside it).
Rgb colour_at(const Colours& c, const Style& s, double u, double v) {
    if (tile_depth(s, u, v) < s.outline) return c.entry[INK_OUTLINE];
    if (inside_bird(s, u, v)) {
        const bool rim = s.rim > 0 && !inside_bird(s, u, v + s.rim);
        return c.entry[rim ? KESTREL_RIM : KESTREL_BODY];
    }
    const double ridge = ridge_top(u);
    if (s.ridge && v >= ridge) {
        const bool lit = v < ridge + std::max(s.pixel, 0.012);
        return c.entry[lit ? RIDGE_NEAR_FIRST : RIDGE_NEAR_FIRST + RIDGE_SHADES - 1];
    }
    const double from_sun = std::hypot(u - 0.5, v - SUN_Y);
    if (from_sun <= SUN_RADIUS) return c.entry[SUN_FIRST];
    Rgb background = sky(c, s.sky_first, (v - 0.5 + s.tile_half) / (2 * s.tile_half));
    if (from_sun < SUN_RADIUS + SUN_GLOW) {
        // The glow fades from the disc's first ring outwards.
        const double t = (from_sun - SUN_RADIUS) / SUN_GLOW;
        const Rgb glow = mix(c.entry[SUN_FIRST + 1], c.entry[SUN_FIRST + SUN_SHADES - 1], t);
        background = mix(glow, background, t * t * (3 - 2 * t));
    }
    return background;
}

uint8_t to_byte(double v) { return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L)); }

}  // namespace

void draw_icon(int size, std::span<uint8_t> rgba) {
    if (size <= 0 || rgba.size() != icon_bytes(size)) return;
    const Colours colours = demo_colours();
    const Style style = style_for(size);
    for (int py = 0; py < size; ++py) {
        for (int px = 0; px < size; ++px) {
            Rgb sum{0, 0, 0};
            int covered = 0;
            for (int sy = 0; sy < SAMPLES; ++sy) {
                for (int sx = 0; sx < SAMPLES; ++sx) {
                    const double u = (px + (sx + 0.5) / SAMPLES) / size;
                    const double v = (py + (sy + 0.5) / SAMPLES) / size;
                    if (tile_depth(style, u, v) < 0) continue;
                    const Rgb c = colour_at(colours, style, u, v);
                    sum = {sum.r + c.r, sum.g + c.g, sum.b + c.b};
                    ++covered;
                }
            }
            uint8_t* out = &rgba[4 * (size_t(py) * size + px)];
            if (covered == 0) {
                out[0] = out[1] = out[2] = out[3] = 0;
                continue;
            }
            out[0] = to_byte(sum.r / covered);
            out[1] = to_byte(sum.g / covered);
            out[2] = to_byte(sum.b / covered);
            out[3] = to_byte(255.0 * covered / (SAMPLES * SAMPLES));
        }
    }
}
