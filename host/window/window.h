// SPDX-License-Identifier: GPL-2.0-or-later
// The window that shows the 320 x 200 display: opening, showing a frame,
// fullscreen, and where the picture lies in it.
#pragma once
#include <cstdint>
#include <span>

#include "host/window/geometry.h"
#include "host/window/settings.h"

constexpr const char* SDL_WINDOW_TITLE = "KESTRAVOL Data Disk Installer";

// Connects to the display; false (with SDL's reason in *reason) when none answers.
bool sdl_video_start(const char** reason);
void sdl_video_stop();

bool sdl_window_open(const SdlSettings& settings);
void sdl_window_close();
bool sdl_window_is_open();

// Shows the indices through the palette (768 bytes of 6-bit intensities).
void sdl_window_show(std::span<const uint8_t> pixels, std::span<const uint8_t> palette);
void sdl_window_toggle_fullscreen();

// The picture's place in window coordinates, where mouse positions are given.
PictureRect sdl_window_picture();
// Refreshes per second of the monitor that shows the window.
uint32_t sdl_window_refresh_hz();
// Moves the system pointer to the middle of the pixel of a layout point.
void sdl_window_warp(int16_t x, int16_t y);
// The platform's text input, asked for from the path field (where it has a
// screen keyboard, this opens it); and its end when the field is left, where
// a screen keyboard would otherwise stay over the screens.
void sdl_window_start_text_input();
void sdl_window_end_text_input();
// Hides the system's cursor while it is over the picture.
void sdl_window_track_cursor(int32_t x, int32_t y);
