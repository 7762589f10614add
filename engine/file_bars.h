// SPDX-License-Identifier: GPL-2.0-or-later
// The two progress bars of the file being installed, in layout units.
#pragma once
#include <cstdint>

constexpr uint16_t FILE_BAR_X = 154;
constexpr uint16_t READ_BAR_Y = 206;
constexpr uint16_t WRITE_BAR_Y = 226;
constexpr uint16_t FILE_BAR_HEIGHT = 18;
constexpr uint8_t READ_BAR_COLOUR = 19;
constexpr uint8_t WRITE_BAR_COLOUR = 18;
constexpr int32_t BAR_STEPS = 171;  // a full bar is two units a step
constexpr uint16_t FULL_BAR_WIDTH = 2 * BAR_STEPS;

// ⌊done × 171 ÷ length⌋ in signed 32-bit arithmetic (the product wraps as it
// did on the original), 0 for a length of 0 or less.
int32_t bar_steps(int32_t done, int32_t length);

// Two layout units a step, cut to 16 bits.
uint16_t bar_width(int32_t steps);

void draw_read_bar(uint16_t width);
void draw_write_bar(uint16_t width);
