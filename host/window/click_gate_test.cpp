// SPDX-License-Identifier: GPL-2.0-or-later
// A click shorter than a step: its release waits until a step has seen the press.
#include "host/window/click_gate.h"

#include <gtest/gtest.h>

#include <string>

namespace {

InputAction button(uint16_t bits) { return InputAction{InputKind::BUTTON, 0, bits, 10, 20}; }
InputAction key(uint16_t keystroke) { return InputAction{InputKind::KEYSTROKE, keystroke, 0, 0, 0}; }
InputAction motion() { return InputAction{InputKind::MOTION, 0, 0, 5, 5}; }

// What goes out now, one letter an action: P press, R release, r right
// button, K key, M motion.
std::string taken(ClickGate* gate, bool may_hold = true) {
    std::string out;
    InputAction a;
    while (click_gate_take(gate, may_hold, &a)) {
        if (a.kind == InputKind::KEYSTROKE) out += 'K';
        else if (a.kind == InputKind::MOTION) out += 'M';
        else if (a.events & DRIVER_LEFT_PRESS) out += 'P';
        else if (a.events & DRIVER_LEFT_RELEASE) out += 'R';
        else out += 'r';
    }
    return out;
}

class ClickGateTest : public testing::Test {
protected:
    ClickGate gate{};
    void SetUp() override { click_gate_reset(&gate); }
    void put(const InputAction& a) { ASSERT_TRUE(click_gate_put(&gate, a)); }
    void step() {
        click_gate_step_begun(&gate);
        click_gate_step_ended(&gate);
    }
};

TEST_F(ClickGateTest, AReleaseInTheBatchOfItsPressWaitsForOneWholeStep) {
    put(button(DRIVER_LEFT_PRESS));
    put(button(DRIVER_LEFT_RELEASE));
    put(key(0x1C0D));
    EXPECT_EQ(taken(&gate), "P");
    // A step that had begun before the press may have looked before it came.
    click_gate_step_ended(&gate);
    EXPECT_EQ(taken(&gate), "");
    step();
    EXPECT_EQ(taken(&gate), "RK");
}

TEST_F(ClickGateTest, AReleaseAfterAStepHasSeenThePressGoesAtOnce) {
    put(button(DRIVER_LEFT_PRESS));
    EXPECT_EQ(taken(&gate), "P");
    step();
    put(motion());
    put(button(DRIVER_LEFT_RELEASE));
    EXPECT_EQ(taken(&gate), "MR");
}

TEST_F(ClickGateTest, EachClickOfADoubleClickGetsAStepOfItsOwn) {
    for (int i = 0; i < 2; ++i) {
        put(button(DRIVER_LEFT_PRESS));
        put(button(DRIVER_LEFT_RELEASE));
    }
    EXPECT_EQ(taken(&gate), "P");
    step();
    EXPECT_EQ(taken(&gate), "RP");
    step();
    EXPECT_EQ(taken(&gate), "R");
}

TEST_F(ClickGateTest, TheRightButtonKeysAndMotionAreNeverHeld) {
    put(button(DRIVER_RIGHT_PRESS));
    put(button(DRIVER_RIGHT_RELEASE));
    put(key(0x011B));
    put(motion());
    put(button(DRIVER_LEFT_RELEASE));  // its press came before the gate was there
    EXPECT_EQ(taken(&gate), "rrKMR");
}

// Waiting for a key, the installer looks at no button: nothing is held, or
// the keys behind a release would never come.
TEST_F(ClickGateTest, NothingIsHeldWhileAKeyIsAwaited) {
    put(button(DRIVER_LEFT_PRESS));
    put(button(DRIVER_LEFT_RELEASE));
    put(key(0x1E61));
    EXPECT_EQ(taken(&gate, false), "PRK");
}

TEST_F(ClickGateTest, AFullQueueLetsEverythingGoInOrder) {
    put(button(DRIVER_LEFT_PRESS));
    EXPECT_EQ(taken(&gate), "P");
    put(button(DRIVER_LEFT_RELEASE));
    for (uint32_t i = 1; i < CLICK_GATE_ROOM; ++i) put(key(static_cast<uint16_t>(i)));
    EXPECT_FALSE(click_gate_put(&gate, key(0xFFFF)));
    InputAction first;
    ASSERT_TRUE(click_gate_take(&gate, true, &first));
    EXPECT_EQ(first.kind, InputKind::BUTTON);
    EXPECT_TRUE(click_gate_put(&gate, key(0xFFFF)));
    uint32_t count = 0;
    uint16_t last = 0;
    InputAction a;
    while (click_gate_take(&gate, true, &a)) {
        EXPECT_GT(a.keystroke, last);
        last = a.keystroke;
        ++count;
    }
    EXPECT_EQ(count, CLICK_GATE_ROOM);
    EXPECT_EQ(last, 0xFFFF);
}

}  // namespace
