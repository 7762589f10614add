// SPDX-License-Identifier: GPL-2.0-or-later
#include "engine/file_bars.h"

#include "screen/shapes.h"

// Turns bytes done into bar widths and draws the read and write bars. For 32000 of 64001 bytes,
// bar_steps rounds down to 85 and bar_width doubles that to 170 units.
int32_t bar_steps(int32_t done, int32_t length) {
    if (length <= 0) return 0;
    const auto product = static_cast<int32_t>(static_cast<uint32_t>(done) * uint32_t{BAR_STEPS});
    return product / length;
}

uint16_t bar_width(int32_t steps) { return static_cast<uint16_t>(static_cast<uint32_t>(steps) * 2u); }

void draw_read_bar(uint16_t width) { draw_bar(FILE_BAR_X, READ_BAR_Y, width, FILE_BAR_HEIGHT, READ_BAR_COLOUR); }

void draw_write_bar(uint16_t width) {
    draw_bar(FILE_BAR_X, WRITE_BAR_Y, width, FILE_BAR_HEIGHT, WRITE_BAR_COLOUR);
}
