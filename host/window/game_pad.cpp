// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/window/game_pad.h"

#include <algorithm>

#include "state/installer_state.h"
#include "control/path_entry.h"
#include "input/keyboard.h"
#include "input/mouse.h"

namespace {

// Turns one controller's buttons and left stick into the clicks, keystrokes and pointer moves that
// the input path takes as InputActions. A button change gives its actions at once, while a stick
// value is only stored and takes effect when game_pad_move is called with the time that has
// passed. Both work on the same GamePad, which remembers the held buttons, a click release still
// owed and the fraction of a unit not yet moved.
constexpr int32_t STICK_FULL = 32767;
constexpr int64_t MICRO = 1000000;
// The push of the stick past the dead zone, squared, as a share of this:
// small tilts move slowly enough to aim.
constexpr int64_t PUSH_FULL = 1 << 16;

constexpr uint8_t CHAR_ENTER = 13;
constexpr uint8_t CHAR_ESC = 27;

InputAction keystroke(uint8_t scan, uint8_t character) {
    return InputAction{InputKind::KEYSTROKE, static_cast<uint16_t>(scan << 8 | character), 0, 0, 0};
}

InputAction pointer(uint16_t events, const PadContext& at) {
    return InputAction{InputKind::PAD_POINTER, 0, events, at.x, at.y};
}

// Squares the travel past the dead zone and keeps the sign. At 20384 the travel is 12384 of 24767,
// so the push is 16385 of 65536, about a quarter. The negation is done in 32 bits because -32768
// has no positive int16_t, and the cap gives both directions the same full push.
int64_t stick_push(int16_t value) {
    const int32_t magnitude = std::min<int32_t>(value < 0 ? -int32_t{value} : value, STICK_FULL);
    if (magnitude <= PAD_DEAD_ZONE) return 0;
    const int64_t past = magnitude - PAD_DEAD_ZONE;
    const int64_t span = STICK_FULL - PAD_DEAD_ZONE;
    const int64_t push = past * past * PUSH_FULL / (span * span);
    return value < 0 ? -push : push;
}

// The D-pad pushes fully; otherwise the stick does.
int64_t axis_push(const GamePad& pad, uint8_t axis) {
    const bool less = pad.held[axis == 0 ? PAD_LEFT : PAD_UP];
    const bool more = pad.held[axis == 0 ? PAD_RIGHT : PAD_DOWN];
    // Opposite directions held together cancel out, and the stick decides as it does when neither
    // is held.
    if (less != more) return less ? -PUSH_FULL : PUSH_FULL;
    return stick_push(axis == 0 ? pad.stick_x : pad.stick_y);
}

// Counts in millionths of a unit. A full push at 480 units a second adds 480000 per millisecond,
// so the third such step moves one unit and leaves 440000. Division truncates toward zero, so
// moves left and up behave the same way. The remainder is dropped once the push ends.
int16_t moved(int64_t* carry, int64_t push, int64_t speed, uint64_t elapsed_us, int16_t from, int16_t max) {
    if (push == 0) {
        *carry = 0;
        return from;
    }
    *carry += push * speed * static_cast<int64_t>(elapsed_us) / PUSH_FULL;
    const int64_t units = *carry / MICRO;
    *carry -= units * MICRO;
    return static_cast<int16_t>(std::clamp<int64_t>(from + units, 0, max));
}

}  // namespace

bool pad_pointer_on_path_text(int16_t x, int16_t y) {
    // The field and its cursor, with a pixel of slack all round.
    constexpr int32_t LEFT = PATH_FIELD_X - 2;
    // One character beyond the visible ones makes room for the cursor.
    constexpr int32_t RIGHT = PATH_FIELD_X + 2 * PATH_CHAR_PIXELS * (PATH_VISIBLE_CHARS + 1) + 2;
    constexpr int32_t TOP = PATH_FIELD_Y - 2;
    constexpr int32_t BOTTOM = PATH_FIELD_Y + 2 * PATH_CHAR_ROWS + 2;
    return x >= LEFT && x <= RIGHT && y >= TOP && y <= BOTTOM;
}

uint32_t game_pad_button(GamePad* pad, PadButton button, bool down, const PadContext& at,
                         std::span<InputAction> out) {
    // With too little room the call returns before held changes, so the button still counts as it
    // was.
    if (out.size() < 4 || pad->held[button] == down) return 0;
    pad->held[button] = down;
    uint32_t count = 0;
    switch (button) {
    case PAD_A:
        if (!down) {
            // What the press sent decides this, not the present state or position: a press that
            // asked for text input owes no release, even if the pointer has since left the field.
            if (pad->click_owed) out[count++] = pointer(DRIVER_LEFT_RELEASE, at);
            pad->click_owed = false;
        } else if (at.state == STATE_PATH_ENTRY && pad_pointer_on_path_text(at.x, at.y)) {
            out[count++] = InputAction{InputKind::TEXT_INPUT, 0, 0, 0, 0};
        } else {
            out[count++] = pointer(DRIVER_LEFT_PRESS, at);
            out[count++] = keystroke(SCAN_ENTER, CHAR_ENTER);
            pad->click_owed = true;
        }
        break;
    case PAD_B:
        if (!down) break;
        out[count++] = at.state == STATE_ASK_AGAIN ? keystroke(SCAN_N, 'n') : keystroke(SCAN_ESC, CHAR_ESC);
        break;
    case PAD_X:
        if (down) out[count++] = keystroke(SCAN_SPACE, ' ');
        break;
    case PAD_LEFT:
    case PAD_RIGHT:
        // Besides moving the pointer, the D-pad frames the first or the second flag.
        if (down && at.state == STATE_CHOOSE_LANGUAGE)
            out[count++] = button == PAD_LEFT ? keystroke(SCAN_E, 'e') : keystroke(SCAN_F, 'f');
        break;
    default: break;
    }
    return count;
}

void game_pad_stick(GamePad* pad, uint8_t axis, int16_t value) {
    if (axis == 0) pad->stick_x = value;
    if (axis == 1) pad->stick_y = value;
}

bool game_pad_moving(const GamePad& pad) { return axis_push(pad, 0) != 0 || axis_push(pad, 1) != 0; }

LayoutPoint game_pad_move(GamePad* pad, uint64_t elapsed_us, int16_t x, int16_t y) {
    elapsed_us = std::min(elapsed_us, PAD_LONGEST_MOVE_US);
    const bool slow = pad->held[PAD_LEFT_SHOULDER] || pad->held[PAD_RIGHT_SHOULDER];
    const int64_t speed = slow ? PAD_SLOW_UNITS_PER_S : PAD_FAST_UNITS_PER_S;
    return LayoutPoint{moved(&pad->carry_x, axis_push(*pad, 0), speed, elapsed_us, x, MOUSE_MAX_X),
                       moved(&pad->carry_y, axis_push(*pad, 1), speed, elapsed_us, y, MOUSE_MAX_Y)};
}

uint32_t game_pad_forget(GamePad* pad, const PadContext& at, std::span<InputAction> out) {
    uint32_t count = 0;
    // This has to come before the reset, which clears click_owed and would leave the left button
    // pressed.
    if (pad->click_owed && !out.empty()) out[count++] = pointer(DRIVER_LEFT_RELEASE, at);
    *pad = GamePad{};
    return count;
}
