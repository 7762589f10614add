// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/window/events.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// SDL_Event is a union whose members begin with the type, so e.type and e.key.type name the same
// storage. Fields not set here stay zero.
SDL_Event key_down(SDL_Scancode key, uint16_t mod = KMOD_NONE, uint8_t repeat = 0) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.repeat = repeat;
    e.key.keysym.scancode = key;
    e.key.keysym.mod = mod;
    return e;
}

// The same key as a press, with only the type and the state changed.
SDL_Event key_up(SDL_Scancode key) {
    SDL_Event e = key_down(key);
    e.type = SDL_KEYUP;
    e.key.type = SDL_KEYUP;
    e.key.state = SDL_RELEASED;
    return e;
}

// The copy stops one byte short of the buffer, and the event starts zeroed, so even a text cut to
// fit ends in a zero byte.
SDL_Event text(const char* typed) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    std::strncpy(e.text.text, typed, sizeof e.text.text - 1);
    return e;
}

SDL_Event motion(int32_t x, int32_t y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

// type tells a press from a release, which are otherwise built alike; button_bits reads it from
// the event.
SDL_Event button(uint32_t type, uint8_t which, int32_t x, int32_t y) {
    SDL_Event e{};
    e.type = type;
    e.button.type = type;
    e.button.button = which;
    e.button.x = x;
    e.button.y = y;
    return e;
}

SDL_Event window_event(uint8_t what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    return e;
}

// One slot per event is the most translate_events can fill, so nothing is cut off here; the vector
// is then shrunk to the count it returned.
std::vector<InputAction> translate(const std::vector<SDL_Event>& events) {
    std::vector<InputAction> out(events.size());
    out.resize(translate_events(events, out));
    return out;
}

struct PressCase {
    const char* what;
    std::vector<SDL_Event> events;
    // Wider than the 16-bit keystroke, so that -1 cannot be mistaken for a real one.
    int32_t keystroke;  // -1: none
};

TEST(SdlEvents, EachPressGivesOneKeystrokeWithItsScanCodeAndTypedCharacter) {
    // The high byte is the key's position and the low byte what it typed. Shift turns 0x1E61 into
    // 0x1E41, changing the low byte alone, while the French "a" has the Q position's 0x10 in front
    // of the same 0x61.
    const PressCase cases[] = {
        {"a", {key_down(SDL_SCANCODE_A), text("a")}, 0x1E61},
        {"shift a", {key_down(SDL_SCANCODE_A, KMOD_LSHIFT), text("A")}, 0x1E41},
        // A French layout: the key in the Q position types "a".
        {"azerty a", {key_down(SDL_SCANCODE_Q), text("a")}, 0x1061},
        {"azerty 2 key", {key_down(SDL_SCANCODE_2), text("\xC3\xA9")}, 0x0300},  // two bytes: none
        {"space", {key_down(SDL_SCANCODE_SPACE), text(" ")}, 0x3920},
        {"backslash", {key_down(SDL_SCANCODE_BACKSLASH), text("\\")}, 0x2B5C},
        {"enter", {key_down(SDL_SCANCODE_RETURN)}, 0x1C0D},
        {"keypad enter", {key_down(SDL_SCANCODE_KP_ENTER)}, 0x1C0D},
        {"backspace", {key_down(SDL_SCANCODE_BACKSPACE)}, 0x0E08},
        {"esc", {key_down(SDL_SCANCODE_ESCAPE)}, 0x011B},
        {"tab", {key_down(SDL_SCANCODE_TAB)}, 0x0F09},
        {"f1", {key_down(SDL_SCANCODE_F1)}, 0x3B00},
        {"up", {key_down(SDL_SCANCODE_UP)}, 0x4800},
        {"held key repeats", {key_down(SDL_SCANCODE_E, KMOD_NONE, 1), text("e")}, 0x1265},
        {"text without a press", {text("x")}, -1},
        {"release", {key_up(SDL_SCANCODE_A)}, -1},
        {"shift alone", {key_down(SDL_SCANCODE_LSHIFT)}, -1},
        {"caps lock", {key_down(SDL_SCANCODE_CAPSLOCK)}, -1},
        {"unknown key", {key_down(SDL_SCANCODE_F20)}, -1},
        {"unknown key that types", {key_down(SDL_SCANCODE_INTERNATIONAL1), text("_")}, 0x005F},
        {"alt enter", {key_down(SDL_SCANCODE_RETURN, KMOD_LALT)}, -1},
    };
    for (const PressCase& c : cases) {
        const std::vector<InputAction> actions = translate(c.events);
        int32_t keystrokes = 0;
        for (const InputAction& a : actions) {
            // Alt+Enter does give an action, the toggle, which must not count as a keystroke.
            if (a.kind != InputKind::KEYSTROKE) continue;
            ++keystrokes;
            EXPECT_EQ(a.keystroke, c.keystroke) << c.what;
        }
        // The count catches a missing keystroke, which the comparison inside the loop would pass
        // over, and a doubled one.
        EXPECT_EQ(keystrokes, c.keystroke < 0 ? 0 : 1) << c.what;
    }
}

TEST(SdlEvents, AltEnterTogglesFullscreenOnceAndNeverReachesTheInstaller) {
    const std::vector<InputAction> actions =
        translate({key_down(SDL_SCANCODE_RETURN, KMOD_RALT), key_up(SDL_SCANCODE_RETURN),
                   key_down(SDL_SCANCODE_KP_ENTER, KMOD_LALT), key_down(SDL_SCANCODE_KP_ENTER, KMOD_LALT, 1)});
    // Four events give two toggles: the key's release and the repeated press add nothing. Both Alt
    // keys and both Enter keys are covered.
    ASSERT_EQ(actions.size(), 2u);
    EXPECT_EQ(actions[0].kind, InputKind::TOGGLE_FULLSCREEN);
    EXPECT_EQ(actions[1].kind, InputKind::TOGGLE_FULLSCREEN);
}

TEST(SdlEvents, ABatchKeepsItsOrderAndPairsTextOnlyWithThePressBeforeIt) {
    // clang-format off
    const std::vector<InputAction> actions = translate({
        key_down(SDL_SCANCODE_C), text("c"), motion(10, 20), key_down(SDL_SCANCODE_F1), text("z"),
        text("y"), key_down(SDL_SCANCODE_D), button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 30, 40),
        text("d"), key_up(SDL_SCANCODE_D),
    });
    // clang-format on
    ASSERT_EQ(actions.size(), 5u);
    // Ten events make five actions. C and F1 each use up the text behind them, while the stray
    // "y", the late "d" and D's release give nothing.
    EXPECT_EQ(actions[0].kind, InputKind::KEYSTROKE);
    EXPECT_EQ(actions[0].keystroke, 0x2E63);
    EXPECT_EQ(actions[1].kind, InputKind::MOTION);
    EXPECT_EQ(actions[1].x, 10);
    EXPECT_EQ(actions[1].y, 20);
    // F1 takes the text right after it; the second text makes nothing.
    EXPECT_EQ(actions[2].keystroke, 0x3B7A);
    // D's text does not follow it directly, so D has no character.
    EXPECT_EQ(actions[3].keystroke, 0x2000);
    // The button press came between D and its text, and it keeps its place after D.
    EXPECT_EQ(actions[4].kind, InputKind::BUTTON);
    EXPECT_EQ(actions[4].events, DRIVER_LEFT_PRESS);
}

TEST(SdlEvents, MouseButtonsBecomeDriverEventBits) {
    // clang-format off
    const std::vector<InputAction> actions = translate({
        button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 1, 2), button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 3, 4),
        button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 5, 6), button(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 7, 8),
        button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, 9, 9),
    });
    // clang-format on
    ASSERT_EQ(actions.size(), 4u);
    // In the order of the events above, so index i serves both lists. The middle button has no
    // driver bit and is missing from the four actions.
    const uint16_t bits[] = {DRIVER_LEFT_PRESS, DRIVER_LEFT_RELEASE, DRIVER_RIGHT_PRESS, DRIVER_RIGHT_RELEASE};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(actions[i].kind, InputKind::BUTTON);
        EXPECT_EQ(actions[i].events, bits[i]);
        // The coordinates were chosen to follow from the index: action 2, the right press, is at 2
        // * 2 + 1 = 5 and 2 * 2 + 2 = 6. A swapped or reused position would show.
        EXPECT_EQ(actions[i].x, static_cast<int32_t>(2 * i + 1));
        EXPECT_EQ(actions[i].y, static_cast<int32_t>(2 * i + 2));
    }
}

TEST(SdlEvents, ClosingTheWindowAsksToQuitAndLostContentsAskForARedraw) {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    const std::vector<InputAction> actions =
        translate({window_event(SDL_WINDOWEVENT_CLOSE), quit, window_event(SDL_WINDOWEVENT_EXPOSED),
                   window_event(SDL_WINDOWEVENT_SIZE_CHANGED), window_event(SDL_WINDOWEVENT_FOCUS_LOST)});
    // Five events, four actions: losing the focus damages nothing on the window and is ignored.
    // The close and the quit event each give a QUIT of their own.
    ASSERT_EQ(actions.size(), 4u);
    EXPECT_EQ(actions[0].kind, InputKind::QUIT);
    EXPECT_EQ(actions[1].kind, InputKind::QUIT);
    EXPECT_EQ(actions[2].kind, InputKind::REDRAW);
    EXPECT_EQ(actions[3].kind, InputKind::REDRAW);
}

TEST(SdlEvents, OutputRoomLimitsTheActions) {
    const std::vector<SDL_Event> events = {key_down(SDL_SCANCODE_A), key_down(SDL_SCANCODE_B),
                                           key_down(SDL_SCANCODE_C)};
    // Room for two of the three presses. The array turns into a span that carries its length,
    // which is how the translation knows where to stop.
    InputAction out[2];
    EXPECT_EQ(translate_events(events, out), 2u);
    // The second press, B, without text: scan code 0x30 and character 0. C is left out, and the
    // first two keep their order.
    EXPECT_EQ(out[1].keystroke, 0x3000);
}

}  // namespace
