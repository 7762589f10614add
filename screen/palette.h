// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
#include <cstdint>

constexpr uint32_t PALETTE_BYTES = 768;

void write_palette(const uint8_t* palette);  // 768 bytes, 6-bit intensities
// Entries 208 and 224 become full white; the caller writes the palette again.
void force_white_entries(uint8_t* palette);
