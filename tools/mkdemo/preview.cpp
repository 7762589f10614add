// SPDX-License-Identifier: GPL-2.0-or-later
#include "tools/mkdemo/preview.h"

#include <vector>

#include "host/png_file.h"
#include "screen/palette.h"
#include "tools/mkdemo/demo_palette.h"
#include "tools/mkdemo/picture.h"
#include "tools/mkdemo/pointer_art.h"

namespace {

// Where the pointers are shown: beside each flag, tips towards it.
constexpr Point ARROW_AT{67, 84};
constexpr Point BUSY_AT{68, 158};

uint32_t read_le32(const uint8_t* p) {
    // Each byte is widened before its shift, so a high top byte never lands in the sign bit of an
    // int.
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

// Paints one run-length sprite with its top-left pixel at `at`.
void paint_sprite(Picture& picture, const ScreenFiles& files, uint32_t entry, Point at) {
    // Bytes 0 to 3 of a record are the data offset, byte 5 the height. The width in byte 4 is not
    // needed here, since a zero token ends each row.
    const uint8_t* record = files.pointer_table.data() + size_t{6} * entry;
    const uint8_t* p = files.pointer_data.data() + read_le32(record);
    for (int row = 0; row < record[5]; ++row) {
        int x = at.x;
        // Tokens are signed bytes: 0xFE reads as -2, a skip of two pixels. After the zero, p
        // already stands on the next row.
        for (int8_t token = static_cast<int8_t>(*p++); token != 0; token = static_cast<int8_t>(*p++)) {
            if (token < 0) {
                // The token is negative, so subtracting it moves x to the right.
                x -= token;
                continue;
            }
            for (int i = 0; i < token; ++i) put_pixel(picture, x++, at.y + row, *p++);
        }
    }
}

}  // namespace

bool write_preview(const std::string& path, const ScreenFiles& files) {
    Picture picture{};
    std::copy(files.title.begin(), files.title.end(), picture.begin());
    paint_sprite(picture, files, POINTER_ARROW, ARROW_AT);
    paint_sprite(picture, files, POINTER_BUSY, BUSY_AT);
    // A copy, because the white entries are forced in place and the palette in files must stay as
    // built.
    std::vector<uint8_t> palette = files.palette;
    force_white_entries(palette.data());  // as the installer shows it
    std::vector<uint8_t> rgb(size_t{3} * PICTURE_BYTES);
    palette_to_rgb(palette.data(), picture.data(), PICTURE_BYTES, rgb.data());
    return write_png_rgb(path.c_str(), rgb.data(), PICTURE_WIDTH, PICTURE_HEIGHT);
}
