// SPDX-License-Identifier: GPL-2.0-or-later
#include "tools/mkdemo/screen_files.h"

#include <span>

#include "tools/mkdemo/demo_palette.h"
#include "tools/mkdemo/pointer_art.h"
#include "tools/mkdemo/title_picture.h"

// Builds the palette, the pointer files and the title picture in memory, unpacked. Only the title
// depends on the seed. The palette must be resized first, as its builder fills a fixed-length
// span.
ScreenFiles build_screen_files(uint64_t seed) {
    ScreenFiles files;
    files.palette.resize(DEMO_PALETTE_BYTES);
    build_demo_palette(std::span<uint8_t, DEMO_PALETTE_BYTES>(files.palette.data(), DEMO_PALETTE_BYTES));
    build_pointer_files(files.pointer_data, files.pointer_table);
    Picture picture{};
    build_title_picture(picture, seed);
    files.title.assign(picture.begin(), picture.end());
    return files;
}
