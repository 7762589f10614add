// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/session.h"

#include <signal.h>

#include <cstdio>

#include "state/installer_state.h"
#include "control/platform_session.h"
#include "host/files/drives.h"
#include "host/screen_surface.h"
#include "host/frontend.h"
#include "host/report_cause.h"
#include "host/install_log.h"
#include "host/run_account.h"

namespace {

// Apart from the rest: the signal handler writes it.
volatile sig_atomic_t quit_requested = 0;
volatile sig_atomic_t quit_signal = 0;
struct Session {
    std::FILE* trace = nullptr;
    uint32_t step_count = 0;
    uint32_t frame_at_step_begin = 0;
    uint16_t most_installed = 0;  // the most entries one run has installed
};
Session session;

void on_quit_signal(int number) {
    quit_signal = number;
    quit_requested = 1;
}

void print_state(const char* label, uint8_t state) {
    if (const char* name = state_name(state)) std::fprintf(session.trace, " %s %s", label, name);
    else std::fprintf(session.trace, " %s %u", label, unsigned{state});
}

void write_step_line(uint8_t state_before, uint8_t polled_key) {
    std::fprintf(session.trace, "step %u frame %u", session.step_count, session.frame_at_step_begin);
    print_state("state", state_before);
    print_state("next", InstallState);
    std::fprintf(session.trace, " entry %u count %u key %u\n", unsigned{entry_index}, unsigned{installed_count},
                 unsigned{polled_key});
}

}  // namespace

bool host_open_trace(const char* path) {
    host_close_trace();
    session.trace = std::fopen(path, "w");
    if (session.trace == nullptr) return false;
    // Every line reaches the file as it is written; without, at the close.
    setvbuf(session.trace, nullptr, _IOLBF, 0);  // NOLINT(cert-err33-c)
    return true;
}

void host_close_trace() {
    if (session.trace != nullptr)
        std::fclose(session.trace);  // NOLINT(cert-err33-c): line buffered, every line is out
    session.trace = nullptr;
}

void host_request_quit() { quit_requested = 1; }

void host_install_quit_signals() {
    struct sigaction action = {};
    action.sa_handler = on_quit_signal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
}

int host_quit_signal() { return quit_signal; }

uint16_t host_most_entries_installed() { return session.most_installed; }

void host_session_reset() {
    host_close_trace();
    quit_requested = 0;
    quit_signal = 0;
    session = {};
}

void platform_step_begin() {
    ++session.step_count;
    session.frame_at_step_begin = host_frames_presented();
    run_account_step_begun();
    install_log_step_begun();
    frontend->step_begun();
    report_cause_step_begun();  // after the frontend, which may say the report's own text first
}

void platform_step_end(uint8_t state_before, uint8_t polled_key) {
    if (session.trace != nullptr) write_step_line(state_before, polled_key);
    if (installed_count > session.most_installed) session.most_installed = installed_count;
    run_account_step_ended(state_before);
    install_log_step_ended();
    frontend->step_ended(state_before);  // after the line, which must survive an end there
}

void platform_run_end() {
    if (session.trace == nullptr) return;
    // The directory as the file layer sees it: inside the data disk's image
    // when the installer never left it.
    const std::string cwd = absolute_host_path("");
    std::fprintf(session.trace, "end complete %u cwd %s\n", install_complete ? 1u : 0u, cwd.c_str());
    std::fflush(session.trace);
}

bool platform_quit_requested() { return quit_requested != 0; }
