// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/window/frontend.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "state/installer_state.h"
#include "control/platform_session.h"
#include "host/screen_surface.h"
#include "host/key_buffer.h"
#include "host/mouse_driver.h"
#include "host/run_ending.h"
#include "host/session.h"
#include "host/window/click_gate.h"
#include "host/window/events.h"
#include "host/window/game_pads.h"
#include "host/window/message_box.h"
#include "host/window/pacing.h"
#include "host/window/test_pad.h"
#include "host/window/window.h"
#include "input/platform_input.h"
#include "screen/platform_display.h"
#include "host/files/formatted.h"
#include "host/files/translation.h"

namespace {

constexpr uint32_t PALETTE_BYTES = 768;
constexpr uint32_t BATCH = 128;
constexpr uint64_t EVENT_PUMP_US = 1000;
// How long a still screen sleeps with nothing to show before the installer
// takes its next step.
constexpr uint64_t IDLE_WAKE_US = 100000;

SdlSettings settings;

// What one run of the window has seen, back to its first frame.
struct WindowRun {
    FramePacer pacer = {};

    // What the window shows now, to know when a frame brings something new.
    uint8_t shown_pixels[DISPLAY_BYTES] = {};
    uint8_t shown_palette[PALETTE_BYTES] = {};
    bool redraw_needed = true;

    // The display as the last frame left it, and when it last changed of the
    // installer's own accord (not just answering input): when that was a whole
    // refresh ago and the frame is as before, the installer waits on a screen.
    uint8_t last_frame[DISPLAY_BYTES] = {};
    uint64_t own_change_us = 0;
    bool input_since_last_frame = false;
    bool frame_pending = true;  // a frame came that the window has not shown

    uint64_t last_pump_us = 0;

    // An event taken by a wait, or a key press whose text may come with the next batch.
    SDL_Event carried = {};
    bool has_carried = false;

    ClickGate gate = {};
    bool key_awaited = false;  // inside wait_key: the installer looks at no button
};
WindowRun window_run;

uint64_t now_us() {
    using namespace std::chrono;
    return static_cast<uint64_t>(duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count());
}

bool display_differs_from_shown() {
    return window_run.redraw_needed ||
           std::memcmp(platform_display_memory(), window_run.shown_pixels, DISPLAY_BYTES) != 0 ||
           std::memcmp(host_display_palette(), window_run.shown_palette, PALETTE_BYTES) != 0;
}

void show_display() {
    const uint64_t start = now_us();
    std::memcpy(window_run.shown_pixels, platform_display_memory(), DISPLAY_BYTES);
    std::memcpy(window_run.shown_palette, host_display_palette(), PALETTE_BYTES);
    sdl_window_show({window_run.shown_pixels, DISPLAY_BYTES}, {window_run.shown_palette, PALETTE_BYTES});
    record_show(&window_run.pacer, start, now_us());
    window_run.redraw_needed = false;
    window_run.frame_pending = false;
}

void deliver_mouse(uint16_t events, int32_t wx, int32_t wy) {
    if (!host_mouse_view().present) return;  // KEST_MOUSE=0: the system's cursor stays
    sdl_window_track_cursor(wx, wy);
    const LayoutPoint at = output_to_layout(sdl_window_picture(), wx, wy);
    host_mouse_event(events, at.x, at.y);
}

void apply(const InputAction& action) {
    window_run.input_since_last_frame = true;
    switch (action.kind) {
    case InputKind::KEYSTROKE:
        host_push_key(static_cast<uint8_t>(action.keystroke >> 8), static_cast<uint8_t>(action.keystroke));
        break;
    case InputKind::MOTION: deliver_mouse(DRIVER_MOVED, action.x, action.y); break;
    case InputKind::BUTTON: deliver_mouse(action.events, action.x, action.y); break;
    case InputKind::QUIT: run_ending_window_closed(); break;
    case InputKind::TOGGLE_FULLSCREEN:
        sdl_window_toggle_fullscreen();
        window_run.redraw_needed = true;
        break;
    case InputKind::REDRAW: window_run.redraw_needed = true; break;
    case InputKind::PAD_POINTER:
        host_mouse_event(action.events, static_cast<int16_t>(action.x), static_cast<int16_t>(action.y));
        break;
    case InputKind::TEXT_INPUT: sdl_window_start_text_input(); break;
    }
}

// Acts on the actions that the click gate lets go, in order.
void apply_released() {
    InputAction action;
    while (click_gate_take(&window_run.gate, !window_run.key_awaited, &action)) apply(action);
}

void deliver(const InputAction& action) {
    while (!click_gate_put(&window_run.gate, action)) {
        InputAction first;
        if (click_gate_take(&window_run.gate, false, &first)) apply(first);
    }
    apply_released();
}

PadContext pad_context() {
    const MouseDriverView mouse = host_mouse_view();
    return PadContext{InstallState, mouse.x, mouse.y};
}

// The pointer goes where the pads push it.
void move_by_pads() {
    const MouseDriverView mouse = host_mouse_view();
    LayoutPoint to{};
    if (game_pads_move(now_us(), mouse.x, mouse.y, &to))
        deliver(InputAction{InputKind::PAD_POINTER, 0, DRIVER_MOVED, to.x, to.y});
}

// Takes every waiting event and acts on it, in order.
void handle_events() {
    window_run.last_pump_us = now_us();
    test_pad_poll();
    SDL_PumpEvents();
    SDL_Event events[BATCH];
    InputAction actions[BATCH];
    for (;;) {
        uint32_t count = 0;
        if (window_run.has_carried) events[count++] = window_run.carried;
        window_run.has_carried = false;
        const int got = SDL_PeepEvents(events + count, static_cast<int>(BATCH - count), SDL_GETEVENT,
                                       SDL_FIRSTEVENT, SDL_LASTEVENT);
        if (got > 0) count += static_cast<uint32_t>(got);
        if (count == 0) break;
        const bool full = count == BATCH;
        // A press at the very end of a full batch waits for the text that may follow it.
        if (full && events[count - 1].type == SDL_KEYDOWN) {
            window_run.carried = events[--count];
            window_run.has_carried = true;
        }
        const uint32_t acted = translate_events({events, count}, actions);
        for (uint32_t i = 0; i < acted; ++i) deliver(actions[i]);
        InputAction pad_actions[4 * BATCH];
        const uint32_t pad_acted = game_pads_translate({events, count}, pad_context(), pad_actions);
        for (uint32_t i = 0; i < pad_acted; ++i) deliver(pad_actions[i]);
        if (!full) break;
    }
    move_by_pads();
}

// Sleeps until an event arrives or the time runs out; the event is kept for handle_events.
void wait_for_event(uint64_t us) {
    window_run.last_pump_us = now_us();
    const int ms = static_cast<int>((us + 999) / 1000);
    if (SDL_WaitEventTimeout(&window_run.carried, ms < 1 ? 1 : ms) == 1) window_run.has_carried = true;
    window_run.last_pump_us = now_us();  // the wait has taken in the events itself
}

bool input_waiting() { return host_key_buffered() || platform_quit_requested(); }

bool display_named() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 != nullptr && *x11 != '\0') || (wayland != nullptr && *wayland != '\0');
}

// Without a display to go to, the settings are not read: they mean nothing
// there. The reason it is unavailable is said without the setting's name,
// which start-up adds where the window was asked for.
FrontendStart start(std::string* refusal) {
    if (!display_named()) {
        *refusal = tr("no display (neither DISPLAY nor WAYLAND_DISPLAY is set)");
        return FRONTEND_UNAVAILABLE;
    }
    if (!read_sdl_settings(&settings, refusal)) return FRONTEND_REFUSED;
    const char* reason = nullptr;
    if (!sdl_video_start(&reason)) {
        *refusal = formatted(tr("no display to open a window on (%s)"), reason);
        return FRONTEND_UNAVAILABLE;
    }
    game_pads_start();
    test_pad_start();
    return FRONTEND_STARTED;
}

// Only where a display is named can a box be shown at all.
void alert(const char* text) {
    if (display_named()) show_message_box(text);
}

int choose(const char* text, std::span<const std::string> buttons) {
    return display_named() ? show_choice_box(text, buttons) : -1;
}

void stop() {
    test_pad_stop();
    game_pads_stop();
    sdl_video_stop();
}

void reset() { window_run = {}; }

// A step that began after a press has seen it: a release held back may go.
void step_begun() { click_gate_step_begun(&window_run.gate); }
void step_ended(uint8_t state_before) {
    if (state_before == STATE_PATH_ENTRY && InstallState != STATE_PATH_ENTRY) sdl_window_end_text_input();
    click_gate_step_ended(&window_run.gate);
    apply_released();
}

// The indexed mode opens the window; any other mode closes it.
void video_mode_changed(uint16_t mode) {
    if (mode != VIDEO_MODE_320X200) {
        sdl_window_close();
        return;
    }
    if (sdl_window_is_open() || !sdl_window_open(settings)) return;
    window_run.pacer = FramePacer{};
    window_run.pacer.refresh_us = 1000000 / sdl_window_refresh_hz();
    window_run.redraw_needed = true;
}

// True when this frame is the last one again and the installer has changed
// nothing by itself for a whole refresh.
bool display_settled(uint64_t now) {
    const bool after_input = window_run.input_since_last_frame;
    window_run.input_since_last_frame = false;
    if (std::memcmp(platform_display_memory(), window_run.last_frame, DISPLAY_BYTES) != 0) {
        std::memcpy(window_run.last_frame, platform_display_memory(), DISPLAY_BYTES);
        window_run.frame_pending = true;
        if (!after_input) window_run.own_change_us = now;
        return false;
    }
    return now - window_run.own_change_us >= window_run.pacer.refresh_us;
}

bool frame_to_show() {
    return window_run.frame_pending || window_run.redraw_needed ||
           std::memcmp(host_display_palette(), window_run.shown_palette, PALETTE_BYTES) != 0;
}

// The installer waits on a screen: sleep until something happens, showing a
// frame still to be shown when it is due, and waking at every refresh to see
// whether the program is asked to end.
// Sleeps until input, a frame's show falls due, or IDLE_WAKE_US at most: a
// screen that only looks still may belong to an installer at work (a slow
// machine presents the same picture twice), and it must go on.
// A pad that pushes the pointer moves it at every refresh; the events are
// taken in at every wake, for the pads that SDL only hears as it pumps.
void sleep_while_idle() {
    const uint64_t until_show = frame_to_show() ? us_until_show(window_run.pacer, now_us(), false) : 0;
    const uint64_t wake = game_pads_moving() ? window_run.pacer.refresh_us : IDLE_WAKE_US;
    wait_for_event(until_show > 0 ? std::min(until_show, wake) : wake);
    if (frame_to_show() && us_until_show(window_run.pacer, now_us(), false) == 0) show_display();
    handle_events();
}

// Takes in the events, at most once a millisecond while frames come fast.
void handle_events_now_and_then(uint64_t now) {
    if (now - window_run.last_pump_us >= EVENT_PUMP_US) handle_events();
}

// At the end of every presented frame: handles input, shows the display when
// a refresh is due, and sleeps while nothing changes.
void frame_presented() {
    if (!sdl_window_is_open()) return;
    const uint64_t now = now_us();
    if (display_settled(now) && !input_waiting()) {
        sleep_while_idle();
        return;
    }
    // The installer works, or answers input: never wait for the monitor. A
    // frame that comes too soon is skipped, and a later one shows what it
    // would have shown.
    handle_events_now_and_then(now);
    const bool busy = now - window_run.own_change_us < window_run.pacer.refresh_us;
    if (frame_to_show() && us_until_show(window_run.pacer, now, busy) == 0) show_display();
}

void before_key_test() {
    // Right after a presented frame the events are fresh: asking again costs
    // a round trip to the display for nothing.
    if (sdl_window_is_open()) handle_events_now_and_then(now_us());
}

int32_t wait_key() {
    window_run.key_awaited = true;
    apply_released();
    for (;;) {
        handle_events();
        if (platform_quit_requested() || host_key_buffered()) break;
        if (!sdl_window_is_open()) {
            wait_for_event(window_run.pacer.refresh_us);
            continue;
        }
        const uint64_t wait = us_until_show(window_run.pacer, now_us(), false);
        if (!display_differs_from_shown()) {
            wait_for_event(window_run.pacer.refresh_us);
        } else if (wait == 0) {
            show_display();
        } else {
            wait_for_event(wait);
        }
    }
    window_run.key_awaited = false;
    if (platform_quit_requested()) return -1;
    return platform_take_key();
}

// The system pointer follows the installer's.
void pointer_moved(int16_t x, int16_t y) { sdl_window_warp(x, y); }

}  // namespace

const Frontend SDL_WINDOW_FRONTEND = {
    .name = "sdl",
    .start = start,
    .stop = stop,
    .reset = reset,
    .step_begun = step_begun,
    .step_ended = step_ended,
    .frame_presented = frame_presented,
    .before_key_test = before_key_test,
    .wait_key = wait_key,
    .pointer_moved = pointer_moved,
    .video_mode_changed = video_mode_changed,
    .exit_status = installer_exit_status,
    .alert = alert,
    .choose = choose,
};
