// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/window/game_pads.h"

namespace {

// Keeps the connected SDL controllers and turns their events into InputActions through the
// game_pad functions. Device events fill and empty the slots, button events give actions directly,
// and stick events just update the pad they belong to. Motion comes from game_pads_move, which has
// to be called repeatedly because a stick held still sends no new events. All of it shares the one
// pads table, where a null controller marks a free slot.
constexpr uint32_t PAD_ROOM = 8;

struct OpenPad {
    SDL_GameController* controller;
    SDL_JoystickID id;
    GamePad pad;
};

struct GamePads {
    OpenPad open[PAD_ROOM];
    bool started;
    uint64_t last_move_us;  // when the pads last moved the pointer
    bool was_moving;
};

GamePads pads{};

// The controller is tested as well as the id because a cleared slot holds id 0, which can also be
// a real instance id.
OpenPad* pad_of(SDL_JoystickID id) {
    for (OpenPad& open : pads.open)
        if (open.controller != nullptr && open.id == id) return &open;
    return nullptr;
}

// Takes a device index, which is what SDL sends with an added event. The instance id is looked up
// from the opened controller, since the later events name the pad by that id.
void open_pad(int device_index) {
    SDL_GameController* controller = SDL_GameControllerOpen(device_index);
    if (controller == nullptr) return;
    const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
    if (pad_of(id) != nullptr) {
        SDL_GameControllerClose(controller);  // opened already: SDL counts the second open
        return;
    }
    for (OpenPad& open : pads.open) {
        if (open.controller != nullptr) continue;
        open = OpenPad{controller, id, GamePad{}};
        return;
    }
    SDL_GameControllerClose(controller);  // more pads than room: this one is not heard
}

uint32_t close_pad(SDL_JoystickID id, const PadContext& at, std::span<InputAction> out) {
    OpenPad* open = pad_of(id);
    if (open == nullptr) return 0;
    // The pad is forgotten first, while its owed click is still known; clearing the slot
    // afterwards makes it free for another controller.
    const uint32_t count = game_pad_forget(&open->pad, at, out);
    SDL_GameControllerClose(open->controller);
    *open = OpenPad{};
    return count;
}

bool pad_button(uint8_t button, PadButton* out) {
    switch (button) {
    case SDL_CONTROLLER_BUTTON_A: *out = PAD_A; return true;
    case SDL_CONTROLLER_BUTTON_B: *out = PAD_B; return true;
    case SDL_CONTROLLER_BUTTON_X: *out = PAD_X; return true;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: *out = PAD_LEFT_SHOULDER; return true;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: *out = PAD_RIGHT_SHOULDER; return true;
    case SDL_CONTROLLER_BUTTON_DPAD_UP: *out = PAD_UP; return true;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: *out = PAD_DOWN; return true;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: *out = PAD_LEFT; return true;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: *out = PAD_RIGHT; return true;
    default: return false;
    }
}

uint32_t pad_event(const SDL_Event& event, const PadContext& at, std::span<InputAction> out) {
    switch (event.type) {
    case SDL_CONTROLLERDEVICEADDED: open_pad(event.cdevice.which); return 0;
    case SDL_CONTROLLERDEVICEREMOVED: return close_pad(event.cdevice.which, at, out);
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
        OpenPad* open = pad_of(event.cbutton.which);
        PadButton button{};
        // Pads that found no slot and buttons without a mapping end here and give nothing.
        if (open == nullptr || !pad_button(event.cbutton.button, &button)) return 0;
        return game_pad_button(&open->pad, button, event.type == SDL_CONTROLLERBUTTONDOWN, at, out);
    }
    case SDL_CONTROLLERAXISMOTION: {
        OpenPad* open = pad_of(event.caxis.which);
        if (open == nullptr) return 0;
        if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) game_pad_stick(&open->pad, 0, event.caxis.value);
        if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) game_pad_stick(&open->pad, 1, event.caxis.value);
        return 0;
    }
    default: return 0;
    }
}

}  // namespace

void game_pads_start() {
    // A second start would raise SDL's subsystem count, which the single quit in game_pads_stop
    // could not balance. After a failed init started stays false, so a later call tries again.
    if (pads.started) return;
    pads.started = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    pads.last_move_us = 0;
    pads.was_moving = false;
}

void game_pads_stop() {
    // The controllers are closed before the subsystem that owns them is shut down.
    for (OpenPad& open : pads.open) {
        if (open.controller != nullptr) SDL_GameControllerClose(open.controller);
        open = OpenPad{};
    }
    if (pads.started) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    pads.started = false;
}

uint32_t game_pads_translate(std::span<const SDL_Event> events, const PadContext& at, std::span<InputAction> out) {
    uint32_t count = 0;
    for (const SDL_Event& event : events) {
        // The same room that game_pad_button asks for; with less left, the remaining events are
        // not translated.
        if (out.size() - count < 4) break;
        count += pad_event(event, at, out.subspan(count));
    }
    return count;
}

bool game_pads_moving() {
    for (const OpenPad& open : pads.open)
        if (open.controller != nullptr && game_pad_moving(open.pad)) return true;
    return false;
}

// Moves the pointer by the time since the previous call and answers whether it changed. A push too
// small for a whole unit answers false, but its fraction stays in the pad for the next call.
bool game_pads_move(uint64_t now_us, int16_t x, int16_t y, LayoutPoint* to) {
    const bool moving = game_pads_moving();
    // The first push moves from now on, not from the last time a pad pushed.
    const uint64_t elapsed = pads.was_moving ? now_us - pads.last_move_us : 0;
    pads.was_moving = moving;
    // Set on calls without a push too, so it marks the last call rather than the last move.
    pads.last_move_us = now_us;
    if (!moving) return false;
    // Several pads add up: each one starts from where the one before it left the pointer.
    LayoutPoint at{x, y};
    for (OpenPad& open : pads.open)
        if (open.controller != nullptr) at = game_pad_move(&open.pad, elapsed, at.x, at.y);
    *to = at;
    return at.x != x || at.y != y;
}
