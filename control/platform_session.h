// SPDX-License-Identifier: GPL-2.0-or-later
// Hooks of the main loop into the host: the trace, the end of a run, and a
// request to end the program (a signal or a closed window). Implemented in host/.
#pragma once
#include <cstdint>

void platform_step_begin();
// After every step of the state machine: the state it ran in and the key its poll took.
void platform_step_end(uint8_t state_before, uint8_t polled_key);
// After the closing steps of a run that reached the main loop.
void platform_run_end();
bool platform_quit_requested();
