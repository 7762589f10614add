// SPDX-License-Identifier: GPL-2.0-or-later
// Pictures of the indexed display as RGB PNG files.
#pragma once
#include <cstdint>

// Turns count palette indices into count RGB triples through a 768-byte palette
// of 6-bit intensities: v shows as (w << 2) | (w >> 4) with w = v & 63.
void palette_to_rgb(const uint8_t* palette768, const uint8_t* indices, uint32_t count, uint8_t* rgb_out);

// Writes width x height RGB triples, rows top first, as an 8-bit RGB PNG.
// False when the file cannot be written.
bool write_png_rgb(const char* path, const uint8_t* rgb, uint32_t width, uint32_t height);
