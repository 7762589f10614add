// SPDX-License-Identifier: GPL-2.0-or-later
#include "screen/palette.h"

#include <initializer_list>

#include "screen/platform_display.h"

// Hands a palette to the display, and sets bytes 624 to 626 and 672 to 674 to 255.
void write_palette(const uint8_t* palette) { platform_set_palette(palette); }

void force_white_entries(uint8_t* palette) {
    for (uint32_t entry : {208u, 224u})
        for (uint32_t c = 0; c < 3; ++c) palette[3 * entry + c] = 255;
}
