// SPDX-License-Identifier: GPL-2.0-or-later
// Lets every click be seen: a touchpad's tap can bring a button's press and
// its release in one batch of events, and the installer, which looks at the
// button once a step, would never see it held. A left release that comes
// while no step has begun and ended since its press is held back, and every
// action after it waits behind it, in order.
#pragma once
#include <cstdint>

#include "host/window/events.h"

constexpr uint32_t CLICK_GATE_ROOM = 256;

struct ClickGate {
    bool press_unseen;   // a left press went out and no step has ended that began after it
    bool press_in_step;  // a step has begun since that press
    InputAction waiting[CLICK_GATE_ROOM];
    uint32_t first, count;
};

void click_gate_reset(ClickGate* gate);
// Queues an action; click_gate_take then gives it out when it may go. False
// when the queue is full: a full queue holds nothing back, so the caller takes
// its first action out and puts again, and the order stays.
bool click_gate_put(ClickGate* gate, const InputAction& action);
// The next action that may be acted on now; false when none is queued or the
// first must wait. With may_hold false (the installer waits for a key and
// looks at no button) or the queue full, nothing waits.
bool click_gate_take(ClickGate* gate, bool may_hold, InputAction* action);
void click_gate_step_begun(ClickGate* gate);
void click_gate_step_ended(ClickGate* gate);
