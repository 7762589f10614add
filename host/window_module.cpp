// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/window_module.h"

#include <cstdlib>

#include "host/files/formatted.h"
#include "host/files/program_name.h"
#include "host/files/translation.h"
#include "host/module_loader.h"
#include "host/window/frontend.h"

namespace {

// Null until the module is loaded; test programs link the window in.
const Frontend* window = nullptr;

bool display_named() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 != nullptr && *x11 != '\0') || (wayland != nullptr && *wayland != '\0');
}

const Frontend* load_window(std::string* why) {
    if (window == nullptr)
        window = static_cast<const Frontend*>(host_module_table("kest-window", "SDL_WINDOW_FRONTEND",
                                                                &SDL_WINDOW_FRONTEND, why));
    return window;
}

// Without a display the module is not even loaded: there is nothing it could open.
FrontendStart start(std::string* refusal) {
    if (!display_named()) {
        *refusal = tr("no display (neither DISPLAY nor WAYLAND_DISPLAY is set)");
        return FRONTEND_UNAVAILABLE;
    }
    std::string why;
    if (load_window(&why) == nullptr) {
        *refusal = formatted(tr("%s: the window cannot be opened: %s"), program_name(), why.c_str());
        return FRONTEND_REFUSED;
    }
    return window->start(refusal);
}

void stop() {
    if (window != nullptr) window->stop();
}

void reset() {
    if (window != nullptr) window->reset();
}

// The calls of a run: only a started window gets them.
void step_begun() { window->step_begun(); }
void step_ended(uint8_t state_before) { window->step_ended(state_before); }
void frame_presented() { window->frame_presented(); }
void before_key_test() { window->before_key_test(); }
int32_t wait_key() { return window->wait_key(); }
void pointer_moved(int16_t x, int16_t y) { window->pointer_moved(x, y); }
void video_mode_changed(uint16_t mode) { window->video_mode_changed(mode); }
int exit_status(int installer_status) { return window->exit_status(installer_status); }

// A box needs a display; the text it would show is on stderr as well.
void alert(const char* text) {
    std::string why;
    if (display_named() && load_window(&why) != nullptr) window->alert(text);
}

int choose(const char* text, std::span<const std::string> buttons) {
    std::string why;
    if (!display_named() || load_window(&why) == nullptr) return -1;
    return window->choose(text, buttons);
}

}  // namespace

const Frontend WINDOW_FRONTEND = {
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
    .exit_status = exit_status,
    .alert = alert,
    .choose = choose,
};
