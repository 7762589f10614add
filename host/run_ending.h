// SPDX-License-Identifier: GPL-2.0-or-later
// A run that ends early says so: after a signal, or a window closed during an
// installation, one stderr line tells how far the installation came and the
// ways on, and the exit status tells why it ended.
#pragma once
#include <cstdint>

// The window was closed; during an installation that ends the run early.
void run_ending_window_closed();
// The status the program ends with: 128 + N after signal N, 1 after a window
// closed during an installation, else the frontend's own.
int run_ending_status(int frontend_status);
// The line for an early end, on stderr, and in the frontend's message box
// when no terminal is attached. Nothing after a run that was not cut short.
void run_ending_say();
// The line, empty when there is none (for tests).
const char* run_ending_line();
void run_ending_reset();
