// SPDX-License-Identifier: GPL-2.0-or-later
// The display as the installer sees it: 64000 palette indices in memory, the
// palette last written, the video mode. Shared by every frontend; a window
// shows this surface, the headless frontend only keeps it.
#pragma once
#include <cstdint>

constexpr uint32_t DISPLAY_BYTES = 64000;

uint32_t host_frames_presented();
const uint8_t* host_display_palette();  // 768 bytes as last written
void host_display_reset();              // text mode, black, no frames (for tests)
