// SPDX-License-Identifier: GPL-2.0-or-later
// Beside a report screen, which stays as the DOS program drew it, one stderr
// line says what the screen cannot: the host path and the system's reason.
#pragma once
#include <string>

// At the start of every step: the first step of a report screen says its
// cause, once.
void report_cause_step_begun();
// The causes said so far, a line each (for the box at the end of a run
// with no terminal).
const std::string& report_causes();
void report_cause_reset();
