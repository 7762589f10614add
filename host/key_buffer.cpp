// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/key_buffer.h"

#include <deque>

#include "control/platform_session.h"
#include "host/frontend.h"
#include "input/platform_input.h"

namespace {

// Queues keystrokes between the frontend, which pushes at the back, and the platform calls, which
// take from the front. The waiting test first gives the frontend a turn, so a key pushed then is
// already seen.
std::deque<uint16_t> keys;

}  // namespace

void host_push_key(uint8_t scan, uint8_t character) {
    keys.push_back(static_cast<uint16_t>(scan << 8 | character));
}

bool host_key_buffered() { return !keys.empty(); }
void host_key_buffer_clear() { keys.clear(); }

bool platform_key_waiting() {
    frontend->before_key_test();
    return !keys.empty();
}

uint16_t platform_take_key() {
    // Zero means no key was buffered.
    if (keys.empty()) return 0;
    const uint16_t key = keys.front();
    keys.pop_front();
    return key;
}

int32_t platform_wait_key() {
    if (platform_quit_requested()) return -1;
    return frontend->wait_key();
}
