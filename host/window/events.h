// SPDX-License-Identifier: GPL-2.0-or-later
// Turns a batch of SDL events into what the installer's host acts on:
// keystrokes, mouse driver events, a quit request, the fullscreen toggle.
#pragma once
#include <SDL.h>

#include <cstdint>
#include <span>

enum class InputKind : uint8_t {
    KEYSTROKE,          // keystroke: (set-1 scan code << 8) | character code
    MOTION,             // x, y: window position
    BUTTON,             // x, y and the driver's event bits of the press or release
    QUIT,               // the window was closed
    TOGGLE_FULLSCREEN,  // Alt+Enter, which the installer never sees
    REDRAW,             // the window's contents were lost or its size changed
    PAD_POINTER,        // x, y: layout units, and the driver's event bits (a move, a press, a release)
    TEXT_INPUT,         // the platform's text input is asked for (a screen keyboard where there is one)
};

struct InputAction {
    InputKind kind;
    uint16_t keystroke;
    uint16_t events;
    int32_t x, y;
};

// Driver event bits of a movement and of the mouse buttons.
constexpr uint16_t DRIVER_MOVED = 1;
constexpr uint16_t DRIVER_LEFT_PRESS = 2;
constexpr uint16_t DRIVER_LEFT_RELEASE = 4;
constexpr uint16_t DRIVER_RIGHT_PRESS = 8;
constexpr uint16_t DRIVER_RIGHT_RELEASE = 16;

// The actions of a batch, in order; out needs room for one per event.
// A key press and the text input that follows it make one keystroke; text
// input on its own makes none.
uint32_t translate_events(std::span<const SDL_Event> events, std::span<InputAction> out);
