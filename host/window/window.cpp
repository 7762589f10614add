// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/window/window.h"

#include <SDL.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host/found_places.h"
#include "host/png_file.h"
#include "host/window/wayland_probe.h"
#include "host/window/x11_settle.h"
#include "host/files/translation.h"

namespace {

SDL_Window* window = nullptr;
SDL_Renderer* renderer = nullptr;
SDL_Texture* texture = nullptr;
SdlSettings window_settings;
bool cursor_shown = true;
uint32_t pixels32[PICTURE_WIDTH * PICTURE_HEIGHT];

constexpr uint32_t DEFAULT_REFRESH_HZ = 60;

}  // namespace

// The 256 colours as the texture wants them, by the same rule as the PNG pictures.
static void palette_colours(std::span<const uint8_t> palette, uint32_t* colours) {
    uint8_t indices[256];
    uint8_t rgb[256 * 3];
    for (uint32_t i = 0; i < 256; ++i) indices[i] = static_cast<uint8_t>(i);
    palette_to_rgb(palette.data(), indices, 256, rgb);
    for (size_t i = 0; i < 256; ++i)
        colours[i] = 0xFF000000u | uint32_t{rgb[3 * i]} << 16 | uint32_t{rgb[3 * i + 1]} << 8 | rgb[3 * i + 2];
}

static bool is_set(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && value[0] != '\0';
}

// Whether SDL would try Wayland first: the native display by default, or
// as SDL_VIDEODRIVER names it.
static bool wayland_first() {
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    if (asked != nullptr && asked[0] != '\0') return std::strncmp(asked, "wayland", 7) == 0;
    return is_set("WAYLAND_DISPLAY");
}

// The drivers to try, in order: a window on the display the environment
// names, never the whole console; native Wayland before XWayland. A Wayland
// display without what SDL needs is passed by for X11, with one line, or
// makes the window unavailable (nullptr, the reason in *reason).
static const char* desktop_drivers(bool* forced, const char** reason) {
    *forced = false;
    if (!wayland_first()) return is_set("WAYLAND_DISPLAY") ? "x11,wayland" : "x11";
    const char* missing = nullptr;
    if (wayland_offers_window(&missing)) return is_set("DISPLAY") ? "wayland,x11" : "wayland";
    static char why[128];
    std::snprintf(why, sizeof why, tr("the Wayland display offers no %s"), tr(missing));
    if (!is_set("DISPLAY")) {
        *reason = why;
        return nullptr;
    }
    std::fprintf(stderr, tr("kest-install: %s: the window opens on X11 (DISPLAY) instead\n"), why);
    std::fflush(stderr);
    *forced = true;
    return "x11";
}

bool sdl_video_start(const char** reason) {
    bool forced = false;
    const char* drivers = desktop_drivers(&forced, reason);
    if (drivers == nullptr) return false;
    // The session's own SIGINT and SIGTERM handlers must stay in place.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    // SDL_VIDEODRIVER still wins, unless it names a Wayland that would crash SDL.
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, drivers, forced ? SDL_HINT_OVERRIDE : SDL_HINT_NORMAL);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        static char why[256];
        SDL_strlcpy(why, SDL_GetError(), sizeof why);
        SDL_Quit();
        *reason = why;
        return false;
    }
    return true;
}

void sdl_video_stop() {
    sdl_window_close();
    SDL_Quit();
}

static void window_size(const SdlSettings& settings, int32_t* w, int32_t* h) {
    int32_t scale = settings.scale;
    if (scale == 0) {
        SDL_Rect usable{0, 0, 640, 480};
        if (SDL_GetDisplayUsableBounds(0, &usable) != 0) SDL_GetDisplayBounds(0, &usable);
        scale = default_scale(usable.w, usable.h, settings.aspect);
    }
    *w = PICTURE_WIDTH * scale;
    *h = picture_base_height(settings.aspect) * scale;
}

namespace {

// SDL's titles are UTF-8, but on X11 it converts them through the locale's
// character set and sets none when that fails: the program itself keeps the
// C locale, so the conversion runs in C.UTF-8, which knows every character.
// After the renderer too, since a window SDL replaces for it starts afresh.
void set_title(const std::string& title) {
    const char* current = std::setlocale(LC_CTYPE, nullptr);
    const std::string before = current != nullptr ? current : "C";
    const bool switched = std::setlocale(LC_CTYPE, "C.UTF-8") != nullptr;
    SDL_SetWindowTitle(window, title.c_str());
    // Back to the locale it was, which was set once and is there to set again.
    if (switched) (void)std::setlocale(LC_CTYPE, before.c_str());
}

}  // namespace

bool sdl_window_open(const SdlSettings& settings) {
    if (window != nullptr) return true;
    window_settings = settings;
    int32_t w = 0;
    int32_t h = 0;
    window_size(settings, &w, &h);
    // The drawable in the screen's own pixels, not the desktop's larger units.
    // Hidden until the renderer exists: a renderer that needs another kind of
    // window makes SDL replace the first one, which would flash on the desktop.
    const uint32_t flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN |
                           (settings.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    // The title says what was found, for a person who sees no terminal.
    const std::string title = std::string(SDL_WINDOW_TITLE) + " \u2014 " + found_places();
    window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
    if (window == nullptr) return false;
    // No vsync: presenting must never hold the installer up.
    renderer = SDL_CreateRenderer(window, -1, 0);
    if (renderer != nullptr)
        texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, PICTURE_WIDTH,
                                    PICTURE_HEIGHT);
    if (texture == nullptr) {
        sdl_window_close();
        return false;
    }
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
    set_title(title);
    SDL_ShowWindow(window);
    // A keyboard's characters come as text input. Where the platform would
    // show a screen keyboard for it, that waits until the path field asks.
    if (!SDL_HasScreenKeyboardSupport()) SDL_StartTextInput();
    return true;
}

void sdl_window_close() {
    if (texture != nullptr) SDL_DestroyTexture(texture);
    if (renderer != nullptr) SDL_DestroyRenderer(renderer);
    if (window != nullptr) {
        sdl_x11_settle(window);
        SDL_DestroyWindow(window);
    }
    texture = nullptr;
    renderer = nullptr;
    window = nullptr;
    if (!cursor_shown) SDL_ShowCursor(SDL_ENABLE);
    cursor_shown = true;
}

bool sdl_window_is_open() { return window != nullptr; }

// Pixels of the drawable per unit of the window's size: 2 on a screen of
// twice the density, 1 elsewhere.
static int32_t pixels_per_point(int32_t out_w, int32_t win_w) {
    if (win_w <= 0) return 1;
    return std::max<int32_t>(1, (out_w + win_w / 2) / win_w);
}

// Placed by the drawable's real size in pixels, so that a high-density
// screen gets a whole scale of its own pixels; KEST_SCALE counts in the
// window's units, as the window's size does.
static PictureRect output_picture() {
    int32_t w = 0;
    int32_t h = 0;
    int32_t win_w = 0;
    int32_t win_h = 0;
    SDL_GetRendererOutputSize(renderer, &w, &h);
    SDL_GetWindowSize(window, &win_w, &win_h);
    return picture_rect(w, h, window_settings.aspect, window_settings.scale * pixels_per_point(w, win_w));
}

void sdl_window_show(std::span<const uint8_t> pixels, std::span<const uint8_t> palette) {
    if (window == nullptr || pixels.size() < size_t{PICTURE_WIDTH} * PICTURE_HEIGHT || palette.size() < 768)
        return;
    uint32_t colours[256];
    palette_colours(palette, colours);
    for (uint32_t i = 0; i < PICTURE_WIDTH * PICTURE_HEIGHT; ++i) pixels32[i] = colours[pixels[i]];
    SDL_UpdateTexture(texture, nullptr, pixels32, PICTURE_WIDTH * 4);
    const PictureRect place = output_picture();
    const SDL_Rect target{place.x, place.y, place.w, place.h};
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, texture, nullptr, &target);
    SDL_RenderPresent(renderer);
}

void sdl_window_toggle_fullscreen() {
    if (window == nullptr) return;
    const bool full = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

PictureRect sdl_window_picture() {
    if (window == nullptr) return PictureRect{0, 0, PICTURE_WIDTH, PICTURE_HEIGHT};
    const PictureRect out = output_picture();
    int32_t out_w = 1;
    int32_t out_h = 1;
    int32_t win_w = 1;
    int32_t win_h = 1;
    SDL_GetRendererOutputSize(renderer, &out_w, &out_h);
    SDL_GetWindowSize(window, &win_w, &win_h);
    if (out_w == win_w && out_h == win_h) return out;
    // A high-density display: the window counts in larger units than its pixels.
    return PictureRect{out.x * win_w / out_w, out.y * win_h / out_h, out.w * win_w / out_w, out.h * win_h / out_h};
}

uint32_t sdl_window_refresh_hz() {
    SDL_DisplayMode mode{};
    const int display = window != nullptr ? SDL_GetWindowDisplayIndex(window) : 0;
    if (SDL_GetCurrentDisplayMode(display < 0 ? 0 : display, &mode) == 0 && mode.refresh_rate > 0)
        return static_cast<uint32_t>(mode.refresh_rate);
    return DEFAULT_REFRESH_HZ;
}

void sdl_window_warp(int16_t x, int16_t y) {
    if (window == nullptr) return;
    int32_t wx = 0;
    int32_t wy = 0;
    layout_to_output(sdl_window_picture(), x, y, &wx, &wy);
    SDL_WarpMouseInWindow(window, wx, wy);
}

void sdl_window_track_cursor(int32_t x, int32_t y) {
    const bool over_picture = output_inside_picture(sdl_window_picture(), x, y);
    if (over_picture == !cursor_shown) return;
    cursor_shown = !over_picture;
    SDL_ShowCursor(cursor_shown ? SDL_ENABLE : SDL_DISABLE);
}

void sdl_window_start_text_input() {
    if (window != nullptr) SDL_StartTextInput();
}

void sdl_window_end_text_input() {
    if (window != nullptr && SDL_HasScreenKeyboardSupport()) SDL_StopTextInput();
}
