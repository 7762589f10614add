// SPDX-License-Identifier: GPL-2.0-or-later
// Icons as RGBA PNG files.
#pragma once
#include <cstdint>
#include <span>

// Writes width x height RGBA pixels (straight alpha, rows top first) as an
// 8-bit RGBA PNG. False when `rgba` is not that size or the file cannot be written.
bool write_png_rgba(const char* path, std::span<const uint8_t> rgba, uint32_t width, uint32_t height);
