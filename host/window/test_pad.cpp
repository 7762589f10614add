// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/window/test_pad.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

namespace {

std::string path;
long read_to = 0;
std::string partial;
SDL_Joystick* joystick = nullptr;

void attach() {
    if (joystick != nullptr) return;
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.button_mask = (1u << SDL_CONTROLLER_BUTTON_MAX) - 1;
    desc.axis_mask = (1u << SDL_CONTROLLER_AXIS_MAX) - 1;
    desc.name = "test pad";
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    if (index >= 0) joystick = SDL_JoystickOpen(index);
}

void detach() {
    if (joystick == nullptr) return;
    const SDL_JoystickID id = SDL_JoystickInstanceID(joystick);
    SDL_JoystickClose(joystick);
    joystick = nullptr;
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        if (SDL_JoystickGetDeviceInstanceID(i) == id) {
            SDL_JoystickDetachVirtual(i);
            return;
        }
    }
}

void carry_out(const std::string& line) {
    std::istringstream fields(line);
    std::string word;
    std::string name;
    int value = 0;
    fields >> word;
    if (word == "attach") attach();
    if (word == "detach") detach();
    if (!(fields >> name >> value) || joystick == nullptr) return;
    if (word == "button") {
        const SDL_GameControllerButton button = SDL_GameControllerGetButtonFromString(name.c_str());
        if (button != SDL_CONTROLLER_BUTTON_INVALID)
            SDL_JoystickSetVirtualButton(joystick, button, value != 0 ? SDL_PRESSED : SDL_RELEASED);
    } else if (word == "axis") {
        const SDL_GameControllerAxis axis = SDL_GameControllerGetAxisFromString(name.c_str());
        if (axis != SDL_CONTROLLER_AXIS_INVALID)
            SDL_JoystickSetVirtualAxis(joystick, axis, static_cast<Sint16>(value));
    }
}

}  // namespace

void test_pad_start() {
    const char* file = std::getenv("KEST_TEST_PAD");
    path = file != nullptr ? file : "";
    read_to = 0;
    partial.clear();
}

void test_pad_poll() {
    if (path.empty()) return;
    FILE* in = std::fopen(path.c_str(), "rb");
    if (in == nullptr) return;
    if (std::fseek(in, read_to, SEEK_SET) == 0) {
        char buf[512];
        size_t got = 0;
        while ((got = std::fread(buf, 1, sizeof buf, in)) > 0) {
            read_to += static_cast<long>(got);
            partial.append(buf, got);
        }
    }
    (void)std::fclose(in);  // only read
    // One line a poll: a pad attached is opened by the events of this poll,
    // before the next line presses its buttons.
    const size_t end = partial.find('\n');
    if (end == std::string::npos) return;
    carry_out(partial.substr(0, end));
    partial.erase(0, end + 1);
}

void test_pad_stop() {
    detach();
    path.clear();
}
