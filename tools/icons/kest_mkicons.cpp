// SPDX-License-Identifier: GPL-2.0-or-later
// kest-mkicons DIR NAME [STRIP]: draws the program's icon at every size into
// DIR/NxN/NAME.png, and a picture of them all into STRIP. Run by the build.
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "host/png_file.h"
#include "tools/icons/icon_art.h"
#include "tools/icons/icon_png.h"
#include "tools/icons/icon_strip.h"

// Checks the argument count, then draws and writes one icon size after another, and builds the
// strip only when a third argument is given. The strip draws its icons afresh, so it does not
// depend on the files written before it. The first failed write ends the run with 1, leaving
// earlier files in place.
int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "kest-mkicons: usage: kest-mkicons DIR NAME [STRIP]\n");
        return 1;
    }
    for (int size : ICON_SIZES) {
        const std::string side = std::to_string(size);
        const std::filesystem::path dir = std::filesystem::path(argv[1]) / (side + "x" + side);
        // With an error code the call does not throw; a directory that could not be made shows up
        // as a failed write below, which reports the path.
        std::error_code error;
        std::filesystem::create_directories(dir, error);
        const std::string path = (dir / (std::string(argv[2]) + ".png")).string();
        std::vector<uint8_t> icon(icon_bytes(size));
        draw_icon(size, icon);
        const uint32_t n = static_cast<uint32_t>(size);
        if (!write_png_rgba(path.c_str(), icon, n, n)) {
            std::fprintf(stderr, "kest-mkicons: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    if (argc == 4) {
        const IconStrip strip = build_icon_strip();
        if (!write_png_rgb(argv[3], strip.rgb.data(), strip.width, strip.height)) {
            std::fprintf(stderr, "kest-mkicons: cannot write %s\n", argv[3]);
            return 1;
        }
    }
    return 0;
}
