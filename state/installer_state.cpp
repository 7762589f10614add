// SPDX-License-Identifier: GPL-2.0-or-later
#include "state/installer_state.h"

#include <cstring>

#include "state/messages.h"

// Defines the installer's shared variables and converts state numbers to names and back. Both
// conversions read one table indexed by state number. The initialisers here and the assignments in
// reset_installer_state hold the same values, so a change to one belongs in the other too.
uint8_t InstallState = 0;
const char* error_message = MSG_BAD_PATH.text[LANGUAGE_ENGLISH];
Language current_language = LANGUAGE_ENGLISH;
char install_dir[INSTALL_DIR_SIZE] = {};
bool backup_enabled = true;
uint16_t entry_index = 0;
uint16_t installed_count = 0;
uint8_t install_complete = 0;
int16_t last_backed_up_index = -1;
uint8_t last_scan_code = 0;

namespace {
// A name's position is its state's number, so the order must follow the enum; slot 0 is null
// because 0 names no state.
constexpr const char* STATE_NAMES[] = {
    nullptr,
    "STATE_PATH_ENTRY",
    "STATE_DISK_FULL",
    "STATE_FILE_ERROR",
    "STATE_CHECK_ORIGINAL",
    "STATE_ORIGINAL_MISSING",
    "STATE_ORIGINAL_INCOMPLETE",
    "STATE_INSTALLING",
    "STATE_COMPLETE",
    "STATE_CHOOSE_LANGUAGE",
    "STATE_ASK_AGAIN",
    "STATE_INSERT_DISK",
    "STATE_WAIT_RETRY",
    "STATE_FINISHED",
};
constexpr uint8_t STATE_COUNT = sizeof STATE_NAMES / sizeof STATE_NAMES[0];
}  // namespace

const char* state_name(uint8_t state) { return state < STATE_COUNT ? STATE_NAMES[state] : nullptr; }

uint8_t state_from_name(const char* name) {
    // Starts at 1 because strcmp must not be given the null in slot 0.
    for (uint8_t s = 1; s < STATE_COUNT; ++s)
        if (std::strcmp(STATE_NAMES[s], name) == 0) return s;
    return 0;
}

void reset_installer_state() {
    InstallState = 0;
    error_message = MSG_BAD_PATH.text[LANGUAGE_ENGLISH];
    current_language = LANGUAGE_ENGLISH;
    std::memset(install_dir, 0, sizeof install_dir);
    backup_enabled = true;
    entry_index = 0;
    installed_count = 0;
    install_complete = 0;
    last_backed_up_index = -1;
    last_scan_code = 0;
}
