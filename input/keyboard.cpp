// SPDX-License-Identifier: GPL-2.0-or-later
#include "input/keyboard.h"

#include "state/installer_state.h"
#include "input/platform_input.h"

// A poll takes at most one waiting keystroke and keeps its high byte, 0x1C0D giving 0x1C.
void poll_keyboard() {
    last_scan_code = 0;
    if (!platform_key_waiting()) return;
    last_scan_code = static_cast<uint8_t>(platform_take_key() >> 8);
}

int32_t wait_for_key() { return platform_wait_key(); }
