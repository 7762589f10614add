// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/run_ending.h"

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "state/installer_state.h"
#include "engine/manifest.h"
#include "host/files/program_name.h"
#include "host/files/translation.h"
#include "host/frontend.h"
#include "host/report_cause.h"
#include "host/run_account.h"
#include "host/session.h"
#include "host/files/formatted.h"

namespace {

bool closed_during_installation = false;
std::string line;

// The states between the check of the game and the end of the entries: an
// end there leaves the game part installed.
bool installation_under_way() {
    return InstallState == STATE_CHECK_ORIGINAL || InstallState == STATE_INSTALLING ||
           InstallState == STATE_INSERT_DISK || InstallState == STATE_WAIT_RETRY;
}

const char* signal_name(int number) {
    switch (number) {
    case SIGINT: return "SIGINT";
    case SIGTERM: return "SIGTERM";
    case SIGHUP: return "SIGHUP";
    default: return tr("a signal");
    }
}

std::string how_far() {
    const unsigned total = entries_in_run(current_language);
    if (install_complete != 0)
        return formatted(tr("the installation was complete (%u of %u entries)"), total, total);
    if (host_most_entries_installed() == 0 && !installation_under_way()) return tr("nothing was installed");
    return formatted(tr("%u of %u entries are in place; run kest-install again to finish the installation, or "
                        "kest-restore to undo it"),
                     unsigned{host_most_entries_installed()}, total);
}

}  // namespace

void run_ending_window_closed() {
    if (installation_under_way()) closed_during_installation = true;
    host_request_quit();
}

int run_ending_status(int frontend_status) {
    if (const int number = host_quit_signal()) return 128 + number;
    if (closed_during_installation) return 1;
    return frontend_status;
}

void run_ending_say() {
    line.clear();
    if (const int number = host_quit_signal())
        line = formatted(tr("%s: interrupted by %s: %s"), program_name(), signal_name(number), how_far().c_str());
    else if (closed_during_installation)
        line = formatted(tr("%s: the window was closed during the installation: %s"), program_name(),
                         how_far().c_str());
    if (!line.empty()) {
        std::fprintf(stderr, "%s\n", line.c_str());
        std::fflush(stderr);
    }
    // Without a terminal, what stderr got of the host's causes goes into one
    // box at the end, and after an installation began, the summary too: what
    // is where now, and the ways back. A run with nothing to report gets
    // a box of information, not of an error.
    if (isatty(STDERR_FILENO) == 1) return;
    std::string boxed = report_causes() + (line.empty() ? "" : line + "\n");
    const bool trouble = !boxed.empty();
    if (run_account_installation_began()) {
        if (trouble) boxed += "\n";
        for (const std::string& summary : run_account_summary()) boxed += summary + "\n";
    }
    if (boxed.empty()) return;
    boxed.pop_back();
    if (trouble || install_complete == 0) {
        frontend->alert(boxed.c_str());
        return;
    }
    const std::string ok[] = {tr("OK")};
    frontend->choose(boxed.c_str(), std::span<const std::string>(ok));
}

const char* run_ending_line() { return line.c_str(); }

void run_ending_reset() {
    closed_during_installation = false;
    line.clear();
}
