// SPDX-License-Identifier: GPL-2.0-or-later
// The program's icon: the kestrel of the title picture hovering before the
// setting sun, on a dusk tile, drawn at any size from the art's own shapes.
#pragma once
#include <cstdint>
#include <span>

inline constexpr int ICON_SIZES[] = {16, 32, 48, 64, 128, 256};

constexpr uint32_t icon_bytes(int size) { return static_cast<uint32_t>(size) * static_cast<uint32_t>(size) * 4u; }

// Fills size x size RGBA pixels (straight alpha, rows top first); `rgba`
// holds icon_bytes(size). Sizes below 48 draw the bird a little bolder so
// that it keeps its shape in a few pixels.
void draw_icon(int size, std::span<uint8_t> rgba);
