// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/screen_surface.h"

#include <cstring>

#include "host/screens_opening.h"
#include "host/frontend.h"
#include "screen/platform_display.h"

namespace {

uint8_t display_memory[DISPLAY_BYTES];
uint8_t display_palette[768];
uint16_t video_mode = VIDEO_MODE_TEXT;
uint32_t frames_presented = 0;

}  // namespace

uint32_t host_frames_presented() { return frames_presented; }
const uint8_t* host_display_palette() { return display_palette; }

void host_display_reset() {
    std::memset(display_memory, 0, sizeof display_memory);
    std::memset(display_palette, 0, sizeof display_palette);
    video_mode = VIDEO_MODE_TEXT;
    frames_presented = 0;
}

uint16_t platform_get_video_mode() { return video_mode; }

void platform_set_video_mode(uint16_t mode) {
    if (mode == VIDEO_MODE_320X200) host_screens_opening();
    video_mode = mode;
    if (mode == VIDEO_MODE_320X200) std::memset(display_memory, 0, sizeof display_memory);
    frontend->video_mode_changed(mode);
}

uint8_t* platform_display_memory() { return display_memory; }

void platform_set_palette(const uint8_t* palette) {
    std::memcpy(display_palette, palette, sizeof display_palette);
}

void platform_frame_presented() {
    ++frames_presented;
    frontend->frame_presented();
}
