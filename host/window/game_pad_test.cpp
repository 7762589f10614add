// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/window/game_pad.h"

#include <gtest/gtest.h>

#include <vector>

#include "state/installer_state.h"
#include "control/path_entry.h"
#include "input/keyboard.h"

namespace {

// Checks the pad logic without SDL or a real controller, by calling the game_pad functions on a
// local GamePad. Two tables drive most of the checks: one lists the actions a button gives in a
// certain state and pointer position, the other where a push leads in a given time. The remaining
// tests follow one pad through several calls, to see what it remembers between them: the owed
// click and the carried fraction of a unit.
constexpr uint16_t ENTER = SCAN_ENTER << 8 | 13;
constexpr uint16_t ESC = SCAN_ESC << 8 | 27;

// What a press (then its release) of one button gives, as kinds and values.
struct Given {
    InputKind kind;
    // Which of the two it holds depends on kind; for TEXT_INPUT it is the empty event bits, 0.
    uint16_t value;  // the keystroke, or the driver's event bits
};

// One row of the button table: a button pressed and released with the same context, and the
// actions expected from each half in order. An empty list means that nothing may come out.
struct ButtonCase {
    const char* what;
    PadButton button;
    PadContext at;
    std::vector<Given> press, release;
};

// Reduces actions to the parts the table compares, leaving out the position, which the next test
// checks.
std::vector<Given> given(std::span<const InputAction> actions) {
    std::vector<Given> out;
    for (const InputAction& a : actions)
        out.push_back({a.kind, a.kind == InputKind::KEYSTROKE ? a.keystroke : a.events});
    return out;
}

TEST(GamePad, ButtonsGiveTheKeysAndTheClickOfTheScreenUnderThem) {
    const PadContext title{STATE_CHOOSE_LANGUAGE, 320, 200};
    const PadContext on_text{STATE_PATH_ENTRY, PATH_FIELD_X + 10, PATH_FIELD_Y + 4};
    // The same state as on_text but away from the field, so the two differ in the pointer's
    // position alone and show that it decides between a click and text input.
    const PadContext off_text{STATE_PATH_ENTRY, 320, 300};
    const PadContext question{STATE_ASK_AGAIN, 320, 200};
    const PadContext disk{STATE_WAIT_RETRY, 320, 200};
    const Given click{InputKind::PAD_POINTER, DRIVER_LEFT_PRESS};
    const Given unclick{InputKind::PAD_POINTER, DRIVER_LEFT_RELEASE};
    const ButtonCase cases[] = {
        {"A on the title", PAD_A, title, {click, {InputKind::KEYSTROKE, ENTER}}, {unclick}},
        {"A beside the path", PAD_A, off_text, {click, {InputKind::KEYSTROKE, ENTER}}, {unclick}},
        {"A on the path's text", PAD_A, on_text, {{InputKind::TEXT_INPUT, 0}}, {}},
        {"A on a question", PAD_A, question, {click, {InputKind::KEYSTROKE, ENTER}}, {unclick}},
        {"B at work", PAD_B, disk, {{InputKind::KEYSTROKE, ESC}}, {}},
        {"B on the path", PAD_B, on_text, {{InputKind::KEYSTROKE, ESC}}, {}},
        {"B on a question", PAD_B, question, {{InputKind::KEYSTROKE, SCAN_N << 8 | 'n'}}, {}},
        {"X on the disk prompt", PAD_X, disk, {{InputKind::KEYSTROKE, SCAN_SPACE << 8 | ' '}}, {}},
        {"left on the title", PAD_LEFT, title, {{InputKind::KEYSTROKE, SCAN_E << 8 | 'e'}}, {}},
        {"right on the title", PAD_RIGHT, title, {{InputKind::KEYSTROKE, SCAN_F << 8 | 'f'}}, {}},
        {"right elsewhere", PAD_RIGHT, question, {}, {}},
        {"up on the title", PAD_UP, title, {}, {}},
        {"a shoulder", PAD_LEFT_SHOULDER, title, {}, {}},
    };
    for (const ButtonCase& c : cases) {
        // A fresh pad per row, so that no held button or owed click leaks into the next one.
        GamePad pad{};
        InputAction out[4];
        const uint32_t pressed = game_pad_button(&pad, c.button, true, c.at, out);
        // The span covers just the actions reported, since the rest of out is not filled in.
        const std::vector<Given> press = given({out, pressed});
        // Stops here on a mismatch, because the loop below indexes both lists by the same count.
        ASSERT_EQ(press.size(), c.press.size()) << c.what;
        for (size_t i = 0; i < press.size(); ++i) {
            EXPECT_EQ(press[i].kind, c.press[i].kind) << c.what << " press " << i;
            EXPECT_EQ(press[i].value, c.press[i].value) << c.what << " press " << i;
        }
        // A second press without a release (a repeat) gives nothing.
        EXPECT_EQ(game_pad_button(&pad, c.button, true, c.at, out), 0u) << c.what;
        // For A on the path's text this must give nothing, as its press sent no click and so owes
        // no release.
        const uint32_t released = game_pad_button(&pad, c.button, false, c.at, out);
        const std::vector<Given> release = given({out, released});
        ASSERT_EQ(release.size(), c.release.size()) << c.what;
        for (size_t i = 0; i < release.size(); ++i) EXPECT_EQ(release[i].value, c.release[i].value) << c.what;
    }
}

// Follows an owed click through the removal of its pad. The release must carry the position given
// to game_pad_forget, (90, 300), and not that of the press, (80, 332).
TEST(GamePad, TheClickIsWhereThePointerIsAndARemovedPadLetsItGo) {
    GamePad pad{};
    InputAction out[4];
    // The two actions are the left press and then Enter; the position is read from the press.
    ASSERT_EQ(game_pad_button(&pad, PAD_A, true, {STATE_CHOOSE_LANGUAGE, 80, 332}, out), 2u);
    EXPECT_EQ(out[0].x, 80);
    EXPECT_EQ(out[0].y, 332);
    // Pulled out with A down: the button is released where the pointer is now.
    ASSERT_EQ(game_pad_forget(&pad, {STATE_PATH_ENTRY, 90, 300}, out), 1u);
    EXPECT_EQ(out[0].kind, InputKind::PAD_POINTER);
    EXPECT_EQ(out[0].events, DRIVER_LEFT_RELEASE);
    EXPECT_EQ(out[0].x, 90);
    EXPECT_FALSE(game_pad_moving(pad));
    // Nothing is owed after that, nor by a pad that held nothing.
    EXPECT_EQ(game_pad_forget(&pad, {STATE_PATH_ENTRY, 90, 300}, out), 0u);
    // A pushed stick owes no action when the pad goes, but the push itself must still end.
    game_pad_stick(&pad, 0, 32767);
    ASSERT_TRUE(game_pad_moving(pad));
    EXPECT_EQ(game_pad_forget(&pad, {STATE_PATH_ENTRY, 90, 300}, out), 0u);
    EXPECT_FALSE(game_pad_moving(pad)) << "a removed pad pushes no more";
}

// One row of the move table: the stick and at most one held button, the time that passes, and the
// pointer before and after a single move.
struct MoveCase {
    const char* what;
    int16_t stick_x, stick_y;
    PadButton held;  // PAD_BUTTON_COUNT: none
    uint64_t elapsed_us;
    int16_t from_x, from_y;
    int16_t to_x, to_y;
};

// Slowed by a shoulder, 96 units a second give 9.6 units in 1/10 s, and the pointer moves 9. At
// the edges, 10 - 48 is clamped to 0 and 390 + 48 to 398. A stick at exactly the dead zone still
// counts as at rest.
TEST(GamePad, StickAndDpadMoveThePointerPastADeadZone) {
    // 1/10 s at full speed is 48 units.
    const MoveCase cases[] = {
        {"at rest", 0, 0, PAD_BUTTON_COUNT, 100000, 320, 200, 320, 200},
        {"inside the dead zone", PAD_DEAD_ZONE, -PAD_DEAD_ZONE, PAD_BUTTON_COUNT, 100000, 320, 200, 320, 200},
        {"full right", 32767, 0, PAD_BUTTON_COUNT, 100000, 100, 200, 148, 200},
        {"full up", 0, -32768, PAD_BUTTON_COUNT, 100000, 320, 200, 320, 152},
        {"half way: a quarter of the speed", 20384, 0, PAD_BUTTON_COUNT, 100000, 100, 200, 112, 200},
        {"slowed by a shoulder", 32767, 32767, PAD_RIGHT_SHOULDER, 100000, 100, 100, 109, 109},
        {"clamped at the edges", -32768, 32767, PAD_BUTTON_COUNT, 100000, 10, 390, 0, 398},
        {"D-pad down, full speed", 0, 0, PAD_DOWN, 100000, 320, 100, 320, 148},
        {"D-pad left over the stick", 32767, 0, PAD_LEFT, 100000, 320, 200, 272, 200},
        {"a stall moves no further than 1/10 s", 32767, 0, PAD_BUTTON_COUNT, 5000000, 0, 0, 48, 0},
    };
    for (const MoveCase& c : cases) {
        GamePad pad{};
        InputAction out[4];
        game_pad_stick(&pad, 0, c.stick_x);
        game_pad_stick(&pad, 1, c.stick_y);
        // PAD_BUTTON_COUNT must not reach game_pad_button, where it would index one past the end
        // of held.
        if (c.held != PAD_BUTTON_COUNT) game_pad_button(&pad, c.held, true, {0, 0, 0}, out);
        const LayoutPoint to = game_pad_move(&pad, c.elapsed_us, c.from_x, c.from_y);
        EXPECT_EQ(to.x, c.to_x) << c.what;
        EXPECT_EQ(to.y, c.to_y) << c.what;
    }
}

TEST(GamePad, SmallStepsAddUpToTheSameMove) {
    // Half a second in steps of 1 ms moves as far as the speed says: what is
    // below a whole unit is carried, not lost.
    GamePad pad{};
    game_pad_stick(&pad, 0, 20384);
    game_pad_stick(&pad, 1, -32767);
    LayoutPoint at{100, 398};
    // Each step starts from the last position, while the fraction stays in the pad. Across, a step
    // adds 120007 millionths, so 500 of them give 60 whole units; down the other axis, 480000 each
    // give 240.
    for (int i = 0; i < 500; ++i) at = game_pad_move(&pad, 1000, at.x, at.y);
    EXPECT_EQ(at.x, 100 + PAD_FAST_UNITS_PER_S / 8);
    EXPECT_EQ(at.y, 398 - PAD_FAST_UNITS_PER_S / 2);
}

}  // namespace
