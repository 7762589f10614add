// SPDX-License-Identifier: GPL-2.0-or-later
// The window's settings: KEST_SCALE, KEST_ASPECT and KEST_FULLSCREEN.
#pragma once
#include <cstdint>
#include <string>

struct SdlSettings {
    int32_t scale = 0;   // 0: the largest whole scale that fits the desktop
    bool aspect = true;  // pixels 1.2 times as tall as wide, as on the screens of the time
    bool fullscreen = false;
};

constexpr int32_t SDL_MAX_SCALE = 64;

// The settings from the three texts (nullptr or "" for a variable that is
// not set). false, with the line to print in *refusal, for a refused value.
bool parse_sdl_settings(const char* scale, const char* aspect, const char* fullscreen, SdlSettings* out,
                        std::string* refusal);

// The same from the environment.
bool read_sdl_settings(SdlSettings* out, std::string* refusal);
