// SPDX-License-Identifier: GPL-2.0-or-later
// What the screen code needs of the host's display (the video BIOS and the
// VGA frame on the original machine). Implemented in host/.
#pragma once
#include <cstdint>

constexpr uint16_t VIDEO_MODE_TEXT = 0x03;
constexpr uint16_t VIDEO_MODE_320X200 = 0x13;

uint16_t platform_get_video_mode();
void platform_set_video_mode(uint16_t mode);        // 0x13 opens the indexed display, another mode leaves it
uint8_t* platform_display_memory();                 // the visible 64000-byte frame
void platform_set_palette(const uint8_t* palette);  // 768 bytes of 6-bit intensities
void platform_frame_presented();                    // called once at the very end of every present_frame
