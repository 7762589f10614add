// SPDX-License-Identifier: GPL-2.0-or-later
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host/batch/frontend.h"
#include "host/screens_opening.h"
#include "host/screen_surface.h"
#include "host/files/formatted.h"
#include "host/files/program_name.h"
#include "host/files/setting_text.h"
#include "host/files/settings.h"
#include "host/files/translation.h"
#include "host/frontend.h"
#include "host/game_folder.h"
#include "host/headless/frontend.h"
#include "host/key_buffer.h"
#include "host/mouse_driver.h"
#include "host/install_log.h"
#include "host/record/record_keeper.h"
#include "host/report_cause.h"
#include "host/run_ending.h"
#include "host/run_account.h"
#include "host/session.h"
#include "host/frontend_choice.h"
#include "host/window_module.h"

namespace {

// Every frontend that KEST_HOST can name.
constexpr const Frontend* FRONTENDS[] = {&HEADLESS_FRONTEND, &WINDOW_FRONTEND, &BATCH_FRONTEND};

int refuse(const char* name, const char* value, const char* why) {
    std::fprintf(stderr, "%s\n", setting_refusal(name, value, why).c_str());
    return 2;
}

const Frontend* frontend_named(const char* name) {
    for (const Frontend* f : FRONTENDS)
        if (std::strcmp(f->name, name) == 0) return f;
    return nullptr;
}

// "unknown host (a, b or c)", from the table, so that a new frontend is named too.
std::string unknown_host_reason() {
    constexpr size_t count = sizeof FRONTENDS / sizeof FRONTENDS[0];
    std::string names = FRONTENDS[count - 1]->name;
    for (size_t i = count - 1; i-- > 0;)
        names = formatted(i + 2 == count ? tr("%s or %s") : tr("%s, %s"), FRONTENDS[i]->name, names.c_str());
    return formatted(tr("unknown host (%s)"), names.c_str());
}

// The window by default, headless with a script, since the script is what
// stands in for the user.
const Frontend* default_frontend() {
    return std::getenv("KEST_SCRIPT") != nullptr ? &HEADLESS_FRONTEND : &WINDOW_FRONTEND;
}

// KEST_HOST names one outright.
int pick_frontend(const Frontend** picked) {
    const char* host = std::getenv("KEST_HOST");
    *picked = host != nullptr ? frontend_named(host) : default_frontend();
    // A refused name still has its failure shown, by the default frontend.
    before_screens_alert_with(*picked != nullptr ? *picked : default_frontend());
    if (*picked == nullptr) return refuse("KEST_HOST", host, unknown_host_reason().c_str());
    return 0;
}

// The window is the default only without a script: with no display either,
// nothing can stand in for the person. The program still goes on to its
// console checks, which need no display, and stops where its screens would open.
void refuse_at_the_screens(const std::string& why) {
    before_screens_refuse(
        formatted(tr("kest-install: %s: start it on a desktop, give it an input script (KEST_SCRIPT), "
                     "or KEST_HOST=batch for an unattended installation"),
                  why.c_str()));
}

// Asked for outright, a frontend that cannot run here is refused; picked by
// default, the window that cannot open leaves the console checks to the
// headless frontend. A refused setting of its own stays refused either way.
int start_frontend(const Frontend* picked) {
    std::string refusal;
    FrontendStart started = picked->start(&refusal);
    if (started == FRONTEND_UNAVAILABLE) {
        if (std::getenv("KEST_HOST") != nullptr) {
            refusal = setting_refusal("KEST_HOST", picked->name, refusal);
        } else {
            refuse_at_the_screens(refusal);
            picked = &HEADLESS_FRONTEND;
            started = picked->start(&refusal);
        }
    }
    if (started != FRONTEND_STARTED) {
        std::fprintf(stderr, "%s\n", refusal.c_str());
        return 2;
    }
    frontend = picked;
    return 0;
}

int read_mouse_setting() {
    const char* mouse = std::getenv("KEST_MOUSE");
    if (mouse == nullptr || std::strcmp(mouse, "1") == 0) {
        host_mouse_set_present(true);
        return 0;
    }
    if (std::strcmp(mouse, "0") == 0) {
        host_mouse_set_present(false);
        return 0;
    }
    return refuse("KEST_MOUSE", mouse, tr("must be 0 or 1"));
}

int open_trace_setting() {
    const char* path = std::getenv("KEST_TRACE");
    if (path == nullptr) return 0;
    if (!host_open_trace(path)) return refuse("KEST_TRACE", path, tr("cannot create the file"));
    return 0;
}

}  // namespace

const Frontend* frontend = &HEADLESS_FRONTEND;

void host_choose_alert_frontend() {
    const char* host = std::getenv("KEST_HOST");
    const Frontend* named = host != nullptr ? frontend_named(host) : nullptr;
    before_screens_alert_with(named != nullptr ? named : default_frontend());
}

// The frontend is named first; the settings all frontends share are read
// before it starts on its own.
int host_start() {
    host_reset();
    const Frontend* picked = nullptr;
    if (int refused = pick_frontend(&picked)) return refused;
    if (int refused = host_files_start()) return refused;
    if (int refused = read_mouse_setting()) return refused;
    if (int refused = start_frontend(picked)) return refused;
    if (int refused = open_trace_setting()) return refused;
    host_install_quit_signals();
    return 0;
}

// Another run in the game's folder ends this one as a refused setting would.
int host_exit_status(int installer_status) {
    return host_game_folder_refused() ? 2 : run_ending_status(frontend->exit_status(installer_status));
}

// The line on an early end comes last, after what the frontend says at its end.
void host_stop() {
    host_record_finish();
    install_log_finish();
    host_close_trace();
    frontend->stop();
    run_ending_say();
    frontend = &HEADLESS_FRONTEND;
}

void host_reset() {
    host_display_reset();
    host_key_buffer_clear();
    host_mouse_reset_driver();
    for (const Frontend* f : FRONTENDS) f->reset();
    host_session_reset();
    run_ending_reset();
    report_cause_reset();
    host_record_reset();
    run_account_reset();
    install_log_reset();
    host_game_folder_reset();
    before_screens_reset();
}
