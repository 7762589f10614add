// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/screen_surface.h"

#include <cstring>

#include "host/screens_opening.h"
#include "host/frontend.h"
#include "screen/platform_display.h"

namespace {

// The initial values are also the reset state, as host_display_reset assigns a fresh Surface.
struct Surface {
    uint8_t memory[DISPLAY_BYTES] = {};
    uint8_t palette[768] = {};
    uint16_t video_mode = VIDEO_MODE_TEXT;
    uint32_t frames_presented = 0;
};
Surface surface;

}  // namespace

uint32_t host_frames_presented() { return surface.frames_presented; }
// Points at the live palette; a caller that wants to notice changes must keep its own copy.
const uint8_t* host_display_palette() { return surface.palette; }

void host_display_reset() { surface = {}; }

uint16_t platform_get_video_mode() { return surface.video_mode; }

void platform_set_video_mode(uint16_t mode) {
    // Must come first: it may end the program, before the frontend hears of the mode.
    if (mode == VIDEO_MODE_320X200) host_screens_opening();
    surface.video_mode = mode;
    // Cleared before the frontend is told, so no old picture shows.
    if (mode == VIDEO_MODE_320X200) std::memset(surface.memory, 0, sizeof surface.memory);
    frontend->video_mode_changed(mode);
}

uint8_t* platform_display_memory() { return surface.memory; }

void platform_set_palette(const uint8_t* palette) {
    // Reads 768 bytes, however few the caller meant.
    std::memcpy(surface.palette, palette, sizeof surface.palette);
}

void platform_frame_presented() {
    ++surface.frames_presented;
    frontend->frame_presented();
}
