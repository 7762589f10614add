// SPDX-License-Identifier: GPL-2.0-or-later
#include "tools/icons/icon_png.h"

#include <png.h>

// Hands the pixels to libpng's simplified writer in one call, after checking their size.
bool write_png_rgba(const char* path, std::span<const uint8_t> rgba, uint32_t width, uint32_t height) {
    // Widened to 64 bits so that 65536 x 65536 cannot wrap to 0; a mismatch returns before any
    // file is created.
    if (rgba.size() != uint64_t{width} * height * 4u) return false;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = PNG_FORMAT_RGBA;
    const bool ok = png_image_write_to_file(&image, path, 0, rgba.data(), static_cast<png_int_32>(4u * width),
                                            nullptr) != 0;
    png_image_free(&image);
    return ok;
}
