// SPDX-License-Identifier: GPL-2.0-or-later
// A game controller as a mouse and a few keys: the left stick and the D-pad
// move the pointer, the face buttons give the keys and the click the screens
// already take. One GamePad per connected controller.
#pragma once
#include <cstdint>
#include <span>

#include "host/window/events.h"
#include "host/window/geometry.h"

enum PadButton : uint8_t {
    PAD_A,
    PAD_B,
    PAD_X,
    PAD_LEFT_SHOULDER,
    PAD_RIGHT_SHOULDER,
    PAD_UP,
    PAD_DOWN,
    PAD_LEFT,
    PAD_RIGHT,
    PAD_BUTTON_COUNT,
};

// Stick values below this (of 32767) are the stick at rest.
constexpr int32_t PAD_DEAD_ZONE = 8000;
// Layout units a second at full deflection, and with a shoulder button held.
constexpr int64_t PAD_FAST_UNITS_PER_S = 480;
constexpr int64_t PAD_SLOW_UNITS_PER_S = 96;
// A longer pause between two moves (a stalled machine) moves no further.
constexpr uint64_t PAD_LONGEST_MOVE_US = 100000;

struct GamePad {
    int16_t stick_x, stick_y;
    bool held[PAD_BUTTON_COUNT];
    bool click_owed;           // A went out as a left press whose release is still to come
    int64_t carry_x, carry_y;  // the move below a whole layout unit, in units * 1e6
};

// What the screen under the pad is: the installer's state, and where the pointer is.
struct PadContext {
    uint8_t state;  // InstallState
    int16_t x, y;   // the pointer, layout units
};

// The pointer over the path field's text, where A asks for the platform's text input.
bool pad_pointer_on_path_text(int16_t x, int16_t y);

// A press or release of a button: the actions it gives, in order, into out
// (room for 4). Answers their number.
uint32_t game_pad_button(GamePad* pad, PadButton button, bool down, const PadContext& at,
                         std::span<InputAction> out);
// The left stick moved: axis 0 across, 1 down, -32768..32767.
void game_pad_stick(GamePad* pad, uint8_t axis, int16_t value);
// Whether the pad pushes the pointer now.
bool game_pad_moving(const GamePad& pad);
// Where the pointer goes after elapsed_us of the pad's push, from (x, y); clamped to the layout.
LayoutPoint game_pad_move(GamePad* pad, uint64_t elapsed_us, int16_t x, int16_t y);
// The pad is gone: what it held is let go (a click owed is released); answers the actions.
uint32_t game_pad_forget(GamePad* pad, const PadContext& at, std::span<InputAction> out);
