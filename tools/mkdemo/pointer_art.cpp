// SPDX-License-Identifier: GPL-2.0-or-later
#include "tools/mkdemo/pointer_art.h"

#include <span>
#include <string_view>

#include "tools/mkdemo/demo_palette.h"
#include "tools/mkdemo/sprite_rle.h"

namespace {

// X outline, o fill, c cap, g glass, s sand, . transparent.
// clang-format off
constexpr std::string_view HOURGLASS[] = {
    "XXXXXXXXXXXXX", "XcccccccccccX", "XXXXXXXXXXXXX", ".XgggggggggX.", ".XgsssssssgX.",
    ".XggsssssggX.", "..XgsssssgX..", "..XggsssggX..", "...XgsssgX...", "....XgsgX....",
    ".....XsX.....", "....XgsgX....", "...XggsggX...", "..XgggsgggX..", "..XggsssggX..",
    ".XggsssssggX.", ".XgsssssssgX.", ".XsssssssssX.", "XXXXXXXXXXXXX", "XcccccccccccX",
    "XXXXXXXXXXXXX",
};
// clang-format on

// clang-format off
constexpr std::string_view ARROW[] = {
    "X...........", "XX..........", "XoX.........", "XooX........", "XoooX.......",
    "XooooX......", "XoooooX.....", "XooooooX....", "XoooooooX...", "XooooooooX..",
    "XoooooooooX.", "XooooooXXXXX", "XoooXooX....", "XooXXooX....", "XoX..XooX...",
    "XX...XooX...", "X.....XooX..", "......XooX..", ".......XX...",
};
// clang-format on

int16_t pixel_for(char c) {
    // The '.' has no case of its own: it lands in the default with any other letter not listed, so
    // a mistyped letter in the art becomes a hole.
    switch (c) {
    case 'X': return INK_OUTLINE;
    case 'o': return POINTER_FILL;
    case 'c': return POINTER_CAP;
    case 'g': return POINTER_GLASS;
    case 's': return POINTER_SAND;
    default: return TRANSPARENT_PIXEL;
    }
}

void append_image(std::span<const std::string_view> rows, std::vector<uint8_t>& data,
                  std::vector<uint8_t>& table) {
    // The first row sets the width for the whole image, so there must be at least one row and all
    // rows must be equally long; the hourglass is 13 x 21, the arrow 12 x 19.
    const int width = static_cast<int>(rows[0].size());
    const int height = static_cast<int>(rows.size());
    std::vector<int16_t> pixels;
    for (std::string_view row : rows) {
        for (char c : row) pixels.push_back(pixel_for(c));
    }
    // The record goes first because data.size() is still the offset of this image's first byte;
    // after encoding it would point past the image.
    append_sprite_record(static_cast<uint32_t>(data.size()), static_cast<uint8_t>(width),
                         static_cast<uint8_t>(height), table);
    encode_sprite_rows(pixels, width, height, data);
}

}  // namespace

void build_pointer_files(std::vector<uint8_t>& data, std::vector<uint8_t>& table) {
    // Offsets and entry numbers count from the start of these buffers, so leftover bytes would
    // shift both.
    data.clear();
    table.clear();
    // The order of these calls decides which image POINTER_BUSY and POINTER_ARROW select.
    append_image(HOURGLASS, data, table);
    append_image(ARROW, data, table);
}
