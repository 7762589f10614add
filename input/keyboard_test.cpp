// SPDX-License-Identifier: GPL-2.0-or-later
#include "input/keyboard.h"

#include <gtest/gtest.h>

#include "state/installer_state.h"
#include "host/frontend_choice.h"
#include "host/key_buffer.h"

namespace {

// Three keys pushed into the host's buffer come back one per poll in push order, and two further
// polls give 0 instead of repeating the last key.
TEST(PollKeyboard, TakesOneKeystrokePerPollInOrderAndReportsItsScanCode) {
    host_reset();
    // A nonzero start shows that the empty poll itself clears the value.
    last_scan_code = 99;
    poll_keyboard();
    EXPECT_EQ(last_scan_code, 0);
    host_push_key(SCAN_E, 'e');
    host_push_key(SCAN_ENTER, 13);
    host_push_key(0x3B, 0);  // F1: no step knows it, it is still taken
    for (uint8_t expected : {SCAN_E, SCAN_ENTER, uint8_t{0x3B}, uint8_t{0}, uint8_t{0}}) {
        poll_keyboard();
        EXPECT_EQ(last_scan_code, expected);
    }
    EXPECT_FALSE(host_key_buffered());
}

}  // namespace
