// SPDX-License-Identifier: GPL-2.0-or-later
// The installer's shared variables: one set of globals with program lifetime.
#pragma once
#include <cstdint>

// Values of InstallState.
enum : uint8_t {
    STATE_PATH_ENTRY = 1,
    STATE_DISK_FULL = 2,
    STATE_FILE_ERROR = 3,
    STATE_CHECK_ORIGINAL = 4,
    STATE_ORIGINAL_MISSING = 5,
    STATE_ORIGINAL_INCOMPLETE = 6,
    STATE_INSTALLING = 7,
    STATE_COMPLETE = 8,
    STATE_CHOOSE_LANGUAGE = 9,
    STATE_ASK_AGAIN = 10,
    STATE_INSERT_DISK = 11,
    STATE_WAIT_RETRY = 12,
    STATE_FINISHED = 13,
};

// The state's name as the trace and the input script write it ("STATE_..."),
// or nullptr for a value that names no state.
const char* state_name(uint8_t state);
// The state named by a text, or 0 when it names none.
uint8_t state_from_name(const char* name);

using Language = uint8_t;
constexpr Language LANGUAGE_ENGLISH = 0;
constexpr Language LANGUAGE_FRENCH = 1;

constexpr uint32_t INSTALL_DIR_SIZE = 400;

extern uint8_t InstallState;       // the current state, STATE_...
extern const char* error_message;  // English MSG_BAD_PATH once run_installer starts
extern Language current_language;
extern char install_dir[INSTALL_DIR_SIZE];
extern bool backup_enabled;
extern uint16_t entry_index;
extern uint16_t installed_count;
extern uint8_t install_complete;
extern int16_t last_backed_up_index;
extern uint8_t last_scan_code;

// Puts every shared variable back to its start value (tests run many
// installers in one process).
void reset_installer_state();
