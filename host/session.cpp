// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/session.h"

#include <signal.h>

#include <cstdio>

#include "state/installer_state.h"
#include "control/platform_session.h"
#include "host/files/drives.h"
#include "host/screen_surface.h"
#include "host/frontend.h"
#include "host/install_log.h"
#include "host/run_account.h"

namespace {

volatile sig_atomic_t quit_requested = 0;
std::FILE* trace = nullptr;
uint32_t step_count = 0;
uint32_t frame_at_step_begin = 0;

void on_quit_signal(int) { quit_requested = 1; }

void print_state(const char* label, uint8_t state) {
    if (const char* name = state_name(state)) std::fprintf(trace, " %s %s", label, name);
    else std::fprintf(trace, " %s %u", label, unsigned{state});
}

void write_step_line(uint8_t state_before, uint8_t polled_key) {
    std::fprintf(trace, "step %u frame %u", step_count, frame_at_step_begin);
    print_state("state", state_before);
    print_state("next", InstallState);
    std::fprintf(trace, " entry %u count %u key %u\n", unsigned{entry_index}, unsigned{installed_count},
                 unsigned{polled_key});
}

}  // namespace

bool host_open_trace(const char* path) {
    host_close_trace();
    trace = std::fopen(path, "w");
    if (trace == nullptr) return false;
    // Every line reaches the file as it is written; without, at the close.
    setvbuf(trace, nullptr, _IOLBF, 0);  // NOLINT(cert-err33-c)
    return true;
}

void host_close_trace() {
    if (trace != nullptr) std::fclose(trace);  // NOLINT(cert-err33-c): line buffered, every line is out
    trace = nullptr;
}

void host_request_quit() { quit_requested = 1; }

void host_install_quit_signals() {
    struct sigaction action = {};
    action.sa_handler = on_quit_signal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

void host_session_reset() {
    host_close_trace();
    quit_requested = 0;
    step_count = 0;
    frame_at_step_begin = 0;
}

void platform_step_begin() {
    ++step_count;
    frame_at_step_begin = host_frames_presented();
    run_account_step_begun();
    install_log_step_begun();
    frontend->step_begun();
}

void platform_step_end(uint8_t state_before, uint8_t polled_key) {
    if (trace != nullptr) write_step_line(state_before, polled_key);
    run_account_step_ended(state_before);
    install_log_step_ended();
    frontend->step_ended(state_before);  // after the line, which must survive an end there
}

void platform_run_end() {
    if (trace == nullptr) return;
    // The directory as the file layer sees it: inside the data disk's image
    // when the installer never left it.
    const std::string cwd = absolute_host_path("");
    std::fprintf(trace, "end complete %u cwd %s\n", install_complete ? 1u : 0u, cwd.c_str());
    std::fflush(trace);
}

bool platform_quit_requested() { return quit_requested != 0; }
