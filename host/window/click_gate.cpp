// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/window/click_gate.h"

namespace {

bool is_left(const InputAction& action, uint16_t bit) {
    return (action.kind == InputKind::BUTTON || action.kind == InputKind::PAD_POINTER) &&
           (action.events & bit) != 0;
}

}  // namespace

void click_gate_reset(ClickGate* gate) {
    gate->press_unseen = false;
    gate->press_in_step = false;
    gate->first = 0;
    gate->count = 0;
}

bool click_gate_put(ClickGate* gate, const InputAction& action) {
    if (gate->count == CLICK_GATE_ROOM) return false;
    // The queue is a ring: with first at 250 and 10 waiting, the new action goes to slot 260 % 256
    // = 4.
    gate->waiting[(gate->first + gate->count) % CLICK_GATE_ROOM] = action;
    ++gate->count;
    return true;
}

bool click_gate_take(ClickGate* gate, bool may_hold, InputAction* action) {
    if (gate->count == 0) return false;
    const InputAction& next = gate->waiting[gate->first];
    const bool full = gate->count == CLICK_GATE_ROOM;
    // The release stays at the head of the queue, so the caller can simply ask again after the
    // next step.
    if (may_hold && !full && gate->press_unseen && is_left(next, DRIVER_LEFT_RELEASE)) return false;
    *action = next;
    gate->first = (gate->first + 1) % CLICK_GATE_ROOM;
    --gate->count;
    if (is_left(*action, DRIVER_LEFT_PRESS)) {
        gate->press_unseen = true;
        // A step already under way may have looked at the button before this press, so it must not
        // count.
        gate->press_in_step = false;
    } else if (is_left(*action, DRIVER_LEFT_RELEASE)) {
        gate->press_unseen = false;
    }
    return true;
}

void click_gate_step_begun(ClickGate* gate) {
    if (gate->press_unseen) gate->press_in_step = true;
}

void click_gate_step_ended(ClickGate* gate) {
    // Without a begin after the press, press_unseen stays set and the release waits for another
    // step.
    if (gate->press_in_step) gate->press_unseen = false;
    gate->press_in_step = false;
}
