// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/png_file.h"

#include <png.h>

#include <cstdio>

namespace {

// Turns palette indices into RGB bytes and writes such bytes as a PNG through libpng's simplified
// API.
uint8_t intensity_to_8bit(uint8_t v) {
    const uint8_t w = v & 63;
    // The top two bits fill the low end: 32 gives 128 | 2 = 130, and 63 gives 252 | 3 = 255, so
    // full intensity stays full.
    return static_cast<uint8_t>((w << 2) | (w >> 4));
}

}  // namespace

void palette_to_rgb(const uint8_t* palette768, const uint8_t* indices, uint32_t count, uint8_t* rgb_out) {
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* entry = palette768 + size_t{3} * indices[i];
        for (uint32_t c = 0; c < 3; ++c) rgb_out[3u * i + c] = intensity_to_8bit(entry[c]);
    }
}

bool write_png_rgb(const char* path, const uint8_t* rgb, uint32_t width, uint32_t height) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = PNG_FORMAT_RGB;
    // A row stride of 0 lets libpng work it out from the width.
    const bool ok = png_image_write_to_file(&image, path, 0, rgb, static_cast<png_int_32>(3u * width), nullptr) !=
                    0;
    png_image_free(&image);
    return ok;
}
