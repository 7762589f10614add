// One step of the installer's state machine per frame.
#pragma once
#include <cstdint>

constexpr uint32_t PROGRESS_TOTAL = 68;
constexpr uint32_t PROGRESS_BAR_WIDTH = 171;

// Performs the step of InstallState; a value that names no state does nothing.
void dispatch_state();
// The ask-again question's answer keys: Y (English) or O (French) installs
// again, N ends the program.
void update_ask_again();
