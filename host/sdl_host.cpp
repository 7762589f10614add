#include "host/sdl_host.h"

#include <SDL.h>

#include <cstring>

#include "host/display_surface.h"
#include "host/key_buffer.h"
#include "host/mouse_driver.h"
#include "host/sdl_events.h"
#include "host/sdl_window.h"
#include "host/session.h"
#include "input/platform_input.h"
#include "control/platform_session.h"
#include "screen/platform_display.h"

namespace {

constexpr uint32_t PALETTE_BYTES = 768;
constexpr uint32_t BATCH = 128;

SdlSettings settings;
uint32_t refresh_ms = 17;

// What the window shows now, to know when a frame brings something new.
uint8_t shown_pixels[DISPLAY_BYTES];
uint8_t shown_palette[PALETTE_BYTES];
uint64_t last_show_ms = 0;
bool redraw_needed = true;

// An event taken by a wait, or a key press whose text may come with the next batch.
SDL_Event carried;
bool has_carried = false;

const uint8_t* display_pixels() { return platform_display_memory(); }

bool display_differs_from_shown() {
    return redraw_needed || std::memcmp(display_pixels(), shown_pixels, DISPLAY_BYTES) != 0 ||
           std::memcmp(host_display_palette(), shown_palette, PALETTE_BYTES) != 0;
}

void show_display(uint64_t now) {
    std::memcpy(shown_pixels, display_pixels(), DISPLAY_BYTES);
    std::memcpy(shown_palette, host_display_palette(), PALETTE_BYTES);
    sdl_window_show({shown_pixels, DISPLAY_BYTES}, {shown_palette, PALETTE_BYTES});
    last_show_ms = now;
    redraw_needed = false;
}

void deliver_mouse(uint16_t events, int32_t wx, int32_t wy) {
    if (!host_mouse_view().present) return;  // KEST_MOUSE=0: the system's cursor stays
    sdl_window_track_cursor(wx, wy);
    const LayoutPoint at = output_to_layout(sdl_window_picture(), wx, wy);
    host_mouse_event(events, at.x, at.y);
}

void apply(const InputAction& action) {
    switch (action.kind) {
    case InputKind::KEYSTROKE:
        host_push_key(static_cast<uint8_t>(action.keystroke >> 8), static_cast<uint8_t>(action.keystroke));
        break;
    case InputKind::MOTION:
        deliver_mouse(DRIVER_MOVED, action.x, action.y);
        break;
    case InputKind::BUTTON:
        deliver_mouse(action.events, action.x, action.y);
        break;
    case InputKind::QUIT:
        host_request_quit();
        break;
    case InputKind::TOGGLE_FULLSCREEN:
        sdl_window_toggle_fullscreen();
        redraw_needed = true;
        break;
    case InputKind::REDRAW:
        redraw_needed = true;
        break;
    }
}

// Takes every waiting event and acts on it, in order.
void handle_events() {
    SDL_PumpEvents();
    SDL_Event events[BATCH];
    InputAction actions[BATCH];
    for (;;) {
        uint32_t count = 0;
        if (has_carried) events[count++] = carried;
        has_carried = false;
        const int got = SDL_PeepEvents(events + count, static_cast<int>(BATCH - count), SDL_GETEVENT,
                                       SDL_FIRSTEVENT, SDL_LASTEVENT);
        if (got > 0) count += static_cast<uint32_t>(got);
        if (count == 0) return;
        const bool full = count == BATCH;
        // A press at the very end of a full batch waits for the text that may follow it.
        if (full && events[count - 1].type == SDL_KEYDOWN) {
            carried = events[--count];
            has_carried = true;
        }
        const uint32_t acted = translate_events({events, count}, actions);
        for (uint32_t i = 0; i < acted; ++i) apply(actions[i]);
        if (!full) return;
    }
}

// Sleeps until an event arrives or the time runs out; the event is kept for handle_events.
void wait_for_event(uint32_t ms) {
    if (SDL_WaitEventTimeout(&carried, static_cast<int>(ms == 0 ? 1 : ms)) == 1) has_carried = true;
}

bool input_waiting() { return host_key_buffered() || platform_quit_requested(); }

}  // namespace

bool sdl_host_start(std::string* refusal) {
    if (!read_sdl_settings(&settings, refusal)) return false;
    const char* reason = nullptr;
    if (!sdl_video_start(&reason)) {
        *refusal = std::string("KEST_HOST=sdl: no display to open a window on (") + reason + ")";
        return false;
    }
    return true;
}

void sdl_host_stop() { sdl_video_stop(); }

void sdl_host_video_mode(uint16_t mode) {
    if (mode != VIDEO_MODE_320X200) {
        sdl_window_close();
        return;
    }
    if (sdl_window_is_open()) return;
    sdl_window_open(settings);
    refresh_ms = sdl_window_refresh_ms();
    redraw_needed = true;
    last_show_ms = 0;
}

void sdl_host_frame_presented() {
    if (!sdl_window_is_open()) return;
    handle_events();
    const uint64_t now = SDL_GetTicks64();
    const uint64_t since_show = now - last_show_ms;
    if (display_differs_from_shown()) {
        // Never wait for the monitor: a frame that comes too soon is skipped,
        // and a later one shows what it would have shown.
        if (since_show >= refresh_ms) show_display(now);
        return;
    }
    // Nothing new for a whole refresh: the installer waits on a screen.
    if (since_show >= refresh_ms && !input_waiting()) {
        wait_for_event(refresh_ms);
        handle_events();
    }
}

void sdl_host_before_key_test() {
    if (sdl_window_is_open()) handle_events();
}

int32_t sdl_host_wait_key() {
    for (;;) {
        handle_events();
        if (platform_quit_requested()) return -1;
        if (host_key_buffered()) return platform_take_key();
        if (!sdl_window_is_open()) {
            wait_for_event(refresh_ms);
            continue;
        }
        const uint64_t now = SDL_GetTicks64();
        const uint64_t since_show = now - last_show_ms;
        if (display_differs_from_shown() && since_show >= refresh_ms) {
            show_display(now);
            continue;
        }
        const uint64_t until_refresh = since_show >= refresh_ms ? refresh_ms : refresh_ms - since_show;
        wait_for_event(static_cast<uint32_t>(until_refresh));
    }
}

void sdl_host_mouse_moved(int16_t x, int16_t y) { sdl_window_warp(x, y); }
