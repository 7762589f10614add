// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/window/scancodes.h"

#include <gtest/gtest.h>

namespace {

// Checks the mapping from SDL's physical keys to set-1 make codes. A table pins single keys from
// each block of the keyboard, a sweep makes sure that letters and digits do not collide, and the
// last test covers values outside SDL's range. In all of them 0 stands for no code.
struct CodeCase {
    SDL_Scancode key;
    uint8_t code;
};

// Extended keys are expected without their prefix, so some codes appear twice: Return and keypad
// Enter both give 0x1C, and slash and keypad divide both give 0x35.
TEST(SdlScancodes, PhysicalKeysGiveTheirSetOneMakeCodes) {
    // clang-format off
    const CodeCase cases[] = {
        // The keys the installer reacts to.
        {SDL_SCANCODE_ESCAPE, 0x01}, {SDL_SCANCODE_E, 0x12}, {SDL_SCANCODE_Y, 0x15},
        {SDL_SCANCODE_O, 0x18}, {SDL_SCANCODE_RETURN, 0x1C}, {SDL_SCANCODE_F, 0x21},
        {SDL_SCANCODE_N, 0x31}, {SDL_SCANCODE_SPACE, 0x39},
        // Each row of the main block.
        {SDL_SCANCODE_1, 0x02}, {SDL_SCANCODE_0, 0x0B}, {SDL_SCANCODE_BACKSPACE, 0x0E},
        {SDL_SCANCODE_TAB, 0x0F}, {SDL_SCANCODE_Q, 0x10}, {SDL_SCANCODE_P, 0x19},
        {SDL_SCANCODE_RIGHTBRACKET, 0x1B}, {SDL_SCANCODE_A, 0x1E}, {SDL_SCANCODE_L, 0x26},
        {SDL_SCANCODE_GRAVE, 0x29}, {SDL_SCANCODE_BACKSLASH, 0x2B}, {SDL_SCANCODE_Z, 0x2C},
        {SDL_SCANCODE_M, 0x32}, {SDL_SCANCODE_SLASH, 0x35}, {SDL_SCANCODE_NONUSBACKSLASH, 0x56},
        // Function keys.
        {SDL_SCANCODE_F1, 0x3B}, {SDL_SCANCODE_F10, 0x44}, {SDL_SCANCODE_F11, 0x57},
        {SDL_SCANCODE_F12, 0x58},
        // Keypad, and its extended keys.
        {SDL_SCANCODE_KP_7, 0x47}, {SDL_SCANCODE_KP_0, 0x52}, {SDL_SCANCODE_KP_PERIOD, 0x53},
        {SDL_SCANCODE_KP_MINUS, 0x4A}, {SDL_SCANCODE_KP_PLUS, 0x4E}, {SDL_SCANCODE_KP_MULTIPLY, 0x37},
        {SDL_SCANCODE_KP_ENTER, 0x1C}, {SDL_SCANCODE_KP_DIVIDE, 0x35},
        // Cursor block and the right-hand modifiers: the byte after 0xE0.
        {SDL_SCANCODE_UP, 0x48}, {SDL_SCANCODE_DOWN, 0x50}, {SDL_SCANCODE_LEFT, 0x4B},
        {SDL_SCANCODE_RIGHT, 0x4D}, {SDL_SCANCODE_HOME, 0x47}, {SDL_SCANCODE_END, 0x4F},
        {SDL_SCANCODE_PAGEUP, 0x49}, {SDL_SCANCODE_PAGEDOWN, 0x51}, {SDL_SCANCODE_INSERT, 0x52},
        {SDL_SCANCODE_DELETE, 0x53}, {SDL_SCANCODE_RCTRL, 0x1D}, {SDL_SCANCODE_RALT, 0x38},
        {SDL_SCANCODE_LCTRL, 0x1D}, {SDL_SCANCODE_LALT, 0x38}, {SDL_SCANCODE_LSHIFT, 0x2A},
        {SDL_SCANCODE_RSHIFT, 0x36},
        // Keys a PC keyboard of the time does not have.
        {SDL_SCANCODE_UNKNOWN, 0}, {SDL_SCANCODE_F13, 0}, {SDL_SCANCODE_AUDIOPLAY, 0},
        {SDL_SCANCODE_KP_EQUALS, 0},
    };
    // clang-format on
    for (const CodeCase& c : cases) EXPECT_EQ(set1_scan_code(c.key), c.code) << SDL_GetScancodeName(c.key);
}

TEST(SdlScancodes, LettersAndDigitsAreDistinct) {
    // One entry for every value a uint8_t can hold, so no code can index past the end.
    bool seen[256] = {};
    // SDL numbers A to Z, then 1 to 9, then 0 without a gap, so this range is exactly the 36
    // letters and digits.
    for (int key = SDL_SCANCODE_A; key <= SDL_SCANCODE_0; ++key) {
        const uint8_t code = set1_scan_code(static_cast<SDL_Scancode>(key));
        ASSERT_NE(code, 0) << key;
        ASSERT_FALSE(seen[code]) << key;
        seen[code] = true;
    }
}

TEST(SdlScancodes, OutOfRangeValuesGiveNoCode) {
    // Both ends are tried: a value below the first scancode, and SDL_NUM_SCANCODES, which is a
    // count and not a key.
    EXPECT_EQ(set1_scan_code(static_cast<SDL_Scancode>(-1)), 0);
    EXPECT_EQ(set1_scan_code(SDL_NUM_SCANCODES), 0);
}

}  // namespace
