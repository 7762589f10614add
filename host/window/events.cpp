// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/window/events.h"

#include "host/window/scancodes.h"

// Characters that do not depend on the layout's text input; 0 leaves the choice to that text.
static uint8_t fixed_character(SDL_Scancode key) {
    switch (key) {
    case SDL_SCANCODE_BACKSPACE: return 8;
    case SDL_SCANCODE_TAB: return 9;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER: return 13;
    case SDL_SCANCODE_ESCAPE: return 27;
    default: return 0;
    }
}

// What the layout's text input gave for this press: one byte or nothing.
static uint8_t typed_character(const SDL_Event* text) {
    if (text == nullptr) return 0;
    const char* typed = text->text.text;
    // The first byte is tested before the second is read, so an empty text is not read past its
    // end. A character outside ASCII takes at least two bytes in UTF-8, so it gives 0 and the
    // keystroke keeps only its scan code.
    if (typed[0] == '\0' || typed[1] != '\0') return 0;
    return static_cast<uint8_t>(typed[0]);
}

static bool is_alt_enter(const SDL_KeyboardEvent& key) {
    return (key.keysym.scancode == SDL_SCANCODE_RETURN || key.keysym.scancode == SDL_SCANCODE_KP_ENTER) &&
           (key.keysym.mod & KMOD_ALT) != 0;
}

// One press: a keystroke, the toggle, or nothing (a lone modifier, an unknown key).
static bool key_action(const SDL_KeyboardEvent& key, const SDL_Event* text, InputAction* action) {
    // Tested before anything else, or the press would go on as an ordinary Enter, 0x1C0D.
    if (is_alt_enter(key)) {
        *action = InputAction{InputKind::TOGGLE_FULLSCREEN, 0, 0, 0, 0};
        // A held key repeats its press; only the first may toggle, or the window would flip back
        // and forth.
        return key.repeat == 0;
    }
    const SDL_Scancode code = key.keysym.scancode;
    if (is_modifier_key(code)) return false;
    const uint8_t scan = set1_scan_code(code);
    uint8_t character = fixed_character(code);
    if (character == 0) character = typed_character(text);
    // Either half is enough: F1 without text gives 0x3B00, and a key with no scan code that types
    // "_" gives 0x005F.
    if (scan == 0 && character == 0) return false;
    *action = InputAction{InputKind::KEYSTROKE, static_cast<uint16_t>((scan << 8) | character), 0, 0, 0};
    return true;
}

// The driver's bit for a left or right button; 0 for other buttons, which the caller then drops.
static uint16_t button_bits(const SDL_MouseButtonEvent& button) {
    const bool press = button.type == SDL_MOUSEBUTTONDOWN;
    if (button.button == SDL_BUTTON_LEFT) return press ? DRIVER_LEFT_PRESS : DRIVER_LEFT_RELEASE;
    if (button.button == SDL_BUTTON_RIGHT) return press ? DRIVER_RIGHT_PRESS : DRIVER_RIGHT_RELEASE;
    return 0;
}

static bool window_action(const SDL_WindowEvent& window, InputAction* action) {
    switch (window.event) {
    case SDL_WINDOWEVENT_CLOSE: *action = InputAction{InputKind::QUIT, 0, 0, 0, 0}; return true;
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_RESIZED:
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_SHOWN: *action = InputAction{InputKind::REDRAW, 0, 0, 0, 0}; return true;
    default: return false;
    }
}

uint32_t translate_events(std::span<const SDL_Event> events, std::span<InputAction> out) {
    uint32_t count = 0;
    // The second condition keeps the write to out in range: once out is full, the remaining events
    // are not translated.
    for (size_t i = 0; i < events.size() && count < out.size(); ++i) {
        const SDL_Event& event = events[i];
        InputAction action{};
        bool acted = false;
        switch (event.type) {
        case SDL_KEYDOWN: {
            const SDL_Event* text = nullptr;
            // Only the very next event can be this press's text. Stepping i over it uses it up
            // even when the press gives no action; text met anywhere else falls to the default
            // case and is ignored.
            if (i + 1 < events.size() && events[i + 1].type == SDL_TEXTINPUT) text = &events[++i];
            acted = key_action(event.key, text, &action);
            break;
        }
        case SDL_MOUSEMOTION:
            action = InputAction{InputKind::MOTION, 0, 0, event.motion.x, event.motion.y};
            acted = true;
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            action = InputAction{InputKind::BUTTON, 0, button_bits(event.button), event.button.x, event.button.y};
            acted = action.events != 0;
            break;
        case SDL_WINDOWEVENT: acted = window_action(event.window, &action); break;
        // SDL also sends this when the last window closes, so one close can give two QUIT actions
        // in a batch.
        case SDL_QUIT:
            action = InputAction{InputKind::QUIT, 0, 0, 0, 0};
            acted = true;
            break;
        // The graphics device can lose what was drawn without any change to the window, so these
        // ask for a redraw too.
        case SDL_RENDER_TARGETS_RESET:
        case SDL_RENDER_DEVICE_RESET:
            action = InputAction{InputKind::REDRAW, 0, 0, 0, 0};
            acted = true;
            break;
        default: break;
        }
        if (acted) out[count++] = action;
    }
    return count;
}
