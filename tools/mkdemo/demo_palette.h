// SPDX-License-Identifier: GPL-2.0-or-later
// The demo palette: which entry paints what, and the 768-byte palette file.
#pragma once
#include <cstdint>
#include <span>

// The installer's own colours: texts in 17, 18, 19 and 255, bars in 17 to 19.
constexpr uint8_t TEXT_GOLD = 17;
constexpr uint8_t TEXT_SKY = 18;
constexpr uint8_t TEXT_LEAF = 19;
constexpr uint8_t TEXT_WHITE = 255;
// Forced to white at run time, so the art never paints with them.
constexpr uint8_t RUNTIME_WHITE_A = 208;
constexpr uint8_t RUNTIME_WHITE_B = 224;

constexpr uint8_t INK_BLACK = 0;
constexpr uint8_t INK_OUTLINE = 1;
constexpr uint8_t PANEL_FIRST = 2;  // four shades, darkest first
constexpr int PANEL_SHADES = 4;
constexpr uint8_t PANEL_RIM_LIGHT = 6;
constexpr uint8_t PANEL_RIM_DARK = 7;
constexpr uint8_t SHADOW = 8;

constexpr uint8_t UNION_BLUE = 10;
constexpr uint8_t FLAG_WHITE = 11;
constexpr uint8_t UNION_RED = 12;
constexpr uint8_t FRENCH_BLUE = 13;
constexpr uint8_t FRENCH_RED = 14;
constexpr uint8_t FLAG_MOUNT = 15;

constexpr uint8_t POINTER_FILL = 16;
constexpr uint8_t POINTER_SAND = 20;
constexpr uint8_t POINTER_GLASS = 21;
constexpr uint8_t POINTER_CAP = 9;

constexpr uint8_t STAR_FIRST = 22;  // four brightnesses, faintest first
constexpr int STAR_SHADES = 4;
constexpr uint8_t KESTREL_BODY = 26;
constexpr uint8_t KESTREL_RIM = 27;
constexpr uint8_t SUN_FIRST = 28;  // core, then three glow rings
constexpr int SUN_SHADES = 4;

constexpr uint8_t SKY_FIRST = 32;  // zenith first
constexpr int SKY_SHADES = 64;

constexpr uint8_t RIDGE_FAR_FIRST = 96;  // each ridge: lit shade first
constexpr uint8_t RIDGE_MID_FIRST = 104;
constexpr uint8_t RIDGE_NEAR_FIRST = 112;
constexpr int RIDGE_SHADES = 6;
constexpr uint8_t SNOW_LIT = 120;
constexpr uint8_t SNOW_SHADE = 121;

constexpr uint8_t TITLE_FACE_FIRST = 128;  // top of the letters first
constexpr int TITLE_FACE_SHADES = 8;
constexpr uint8_t TITLE_HIGHLIGHT = 136;
constexpr uint8_t TITLE_SHADOW = 137;
constexpr uint8_t SUBTITLE_FIRST = 144;
constexpr int SUBTITLE_SHADES = 4;
constexpr uint8_t LABEL_LIGHT = 148;

constexpr uint32_t DEMO_PALETTE_BYTES = 768;

// Fills all 256 entries with 6-bit intensities (0..63).
void build_demo_palette(std::span<uint8_t, DEMO_PALETTE_BYTES> palette);
