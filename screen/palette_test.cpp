// SPDX-License-Identifier: GPL-2.0-or-later
#include "screen/palette.h"

#include <cstring>

#include "testing/screen_fixture.h"

namespace {

using PaletteTest = ScreenTest;

TEST_F(PaletteTest, ForcingWhiteChangesEntries208And224Only) {
    std::vector<uint8_t> palette(PALETTE_BYTES);
    // Values stay at 63 or below, so a 255 in the result can come only from the forcing.
    for (uint32_t i = 0; i < PALETTE_BYTES; ++i) palette[i] = uint8_t(i % 64);
    std::vector<uint8_t> expected = palette;
    // An entry starts at three times its number: 3 * 208 = 624 and 3 * 224 = 672.
    for (uint32_t i : {624u, 625u, 626u, 672u, 673u, 674u}) expected[i] = 255;
    force_white_entries(palette.data());
    EXPECT_EQ(palette, expected);
    write_palette(palette.data());
    EXPECT_EQ(std::memcmp(host_display_palette(), expected.data(), PALETTE_BYTES), 0);
}

}  // namespace
