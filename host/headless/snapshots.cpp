// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/headless/snapshots.h"

#include <cstdint>
#include <cstdio>

#include "host/screen_surface.h"
#include "host/png_file.h"
#include "screen/platform_display.h"
#include "host/files/translation.h"

void snap_display(const std::string& path) {
    // Three bytes per pixel come to 192000, kept static rather than on the stack, so two calls
    // must not overlap.
    static uint8_t rgb[DISPLAY_BYTES * 3];
    palette_to_rgb(host_display_palette(), platform_display_memory(), DISPLAY_BYTES, rgb);
    if (!write_png_rgb(path.c_str(), rgb, 320, 200))
        std::fprintf(stderr, tr("kest-install: snap %s: cannot write the file\n"), path.c_str());
}

void dump_display(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    const bool ok = f != nullptr && std::fwrite(platform_display_memory(), 1, DISPLAY_BYTES, f) == DISPLAY_BYTES;
    // The fclose test stands first so the file is closed even after a short write, and its result
    // counts because buffered bytes may fail only then.
    if ((f != nullptr && std::fclose(f) != 0) || !ok)
        std::fprintf(stderr, tr("kest-install: dump %s: cannot write the file\n"), path.c_str());
}
