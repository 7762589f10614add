// SPDX-License-Identifier: GPL-2.0-or-later
// One step of the installer's state machine per frame.
#pragma once
#include <cstdint>

#include "state/installer_state.h"

constexpr uint32_t PROGRESS_TOTAL = 68;
constexpr uint32_t PROGRESS_BAR_WIDTH = 171;

// Performs the step of InstallState; a value that names no state does nothing.
void dispatch_state();
// The ask-again question's answer keys: Y (English) or O (French) installs
// again, N ends the program.
void update_ask_again();
// Whether the file error screen shows that name under this message: only for
// the current-language texts of a missing, unreadable or unwritable file.
bool report_names_current_file(const char* message);
