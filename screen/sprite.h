// SPDX-License-Identifier: GPL-2.0-or-later
// Run-length sprites and the pointer sprite bank.
#pragma once
#include <cstdint>

struct SpriteEntry {
    const uint8_t* data;  // first token within sprite_data
    uint8_t width;        // layout units (twice the pixels)
    uint8_t height;       // layout units
};

constexpr uint32_t SPRITE_BANK_MAX = 64;
extern SpriteEntry SpriteBank[SPRITE_BANK_MAX];
extern uint32_t sprite_bank_count;

void prepare_sprite_bank(const uint8_t* table, const uint8_t* table_end, const uint8_t* data);
void draw_sprite(int16_t x, int16_t y, const SpriteEntry& entry);  // layout units
