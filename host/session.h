// SPDX-License-Identifier: GPL-2.0-or-later
// The run as the host sees it: the trace, the count of steps and the request
// to end the program.
#pragma once
#include <cstdint>

// False when the trace file cannot be created.
bool host_open_trace(const char* path);
void host_close_trace();
void host_request_quit();          // a signal, or a closed window
void host_install_quit_signals();  // SIGINT, SIGTERM and SIGHUP request the end
int host_quit_signal();            // the signal that did, or 0
// The most entries one run of this process has had in place.
uint16_t host_most_entries_installed();
void host_session_reset();  // no steps, no quit request, no trace (for tests)
