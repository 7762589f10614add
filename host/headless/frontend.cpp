// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/headless/frontend.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "host/files/setting_text.h"
#include "host/headless/script.h"
#include "host/key_buffer.h"
#include "input/platform_input.h"
#include "host/files/translation.h"

namespace {

// Steps in one state without anything the script could still do: the
// installer is stuck there for good.
constexpr uint32_t STALL_STEP_LIMIT = 1000;

struct Headless {
    uint8_t stall_state = 0;
    uint32_t stall_steps = 0;
    // False only after a start without KEST_SCRIPT: then no script ran out.
    bool script_given = true;
};
Headless headless;

// Prints where the script ran out and ends the process with status 3 at once,
// without the closing steps.
[[noreturn]] void script_exhausted() {
    std::fflush(nullptr);  // the trace and what the console was shown survive _exit
    if (headless.script_given)
        std::fprintf(stderr, "input script exhausted at line %u\n", script_exhaustion_line());
    else
        std::fprintf(
            stderr,
            tr("kest-install: the headless host has no input script (KEST_SCRIPT) to answer its screens\n"));
    std::fflush(stderr);
    _exit(3);
}

FrontendStart start(std::string* refusal) {
    script_reset();
    const char* path = std::getenv("KEST_SCRIPT");
    headless.script_given = path != nullptr;
    if (path == nullptr) return FRONTEND_STARTED;
    std::string error;
    if (script_load(path, error)) return FRONTEND_STARTED;
    *refusal = setting_refusal("KEST_SCRIPT", path, error);
    return FRONTEND_REFUSED;
}

void stop() {}

// A script runs where no one reads a message box.
void alert(const char*) {}

void reset() {
    script_reset();
    headless = {};
}

void step_begun() { script_start(); }

// Counts the steps that ran in one state while the script could not move on.
void step_ended(uint8_t state_before) {
    if (!script_stalled_in(state_before)) {
        headless.stall_steps = 0;
        return;
    }
    headless.stall_steps = state_before == headless.stall_state ? headless.stall_steps + 1 : 1;
    headless.stall_state = state_before;
    if (headless.stall_steps >= STALL_STEP_LIMIT) script_exhausted();
}

int32_t wait_key() {
    if (!host_key_buffered()) {
        script_editor_waiting();
        // Nothing but the script can bring a key, so its end is final.
        if (!host_key_buffered()) script_exhausted();
    }
    return platform_take_key();
}

// No window: the pointer and the mode live in the display surface alone.
void pointer_moved(int16_t, int16_t) {}
void video_mode_changed(uint16_t) {}

}  // namespace

const Frontend HEADLESS_FRONTEND = {
    .name = "headless",
    .start = start,
    .stop = stop,
    .reset = reset,
    .step_begun = step_begun,
    .step_ended = step_ended,
    .frame_presented = script_frame_presented,
    .before_key_test = script_keyboard_poll,
    .wait_key = wait_key,
    .pointer_moved = pointer_moved,
    .video_mode_changed = video_mode_changed,
    .exit_status = installer_exit_status,
    .alert = alert,
    .choose = nobody_chooses,
};
