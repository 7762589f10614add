// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/window/test_pad.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

namespace {

// Plays a virtual SDL game controller from lines in a file. test_pad_start takes the path from the
// environment; each test_pad_poll buffers what was appended since the last one and hands at most
// one complete line to carry_out, which attaches, detaches or moves the pad; test_pad_stop
// detaches it. They share the one static pad, so start must come before the first poll.
struct TestPad {
    std::string path;     // "" without the seam
    long read_to;         // bytes of the file taken in
    std::string partial;  // taken in, not yet carried out
    SDL_Joystick* joystick;
};

TestPad pad{};

void attach() {
    if (pad.joystick != nullptr) return;
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.button_mask = (1u << SDL_CONTROLLER_BUTTON_MAX) - 1;
    // One bit for each axis: six axes give (1 << 6) - 1 = 0x3F.
    desc.axis_mask = (1u << SDL_CONTROLLER_AXIS_MAX) - 1;
    desc.name = "test pad";
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    if (index >= 0) pad.joystick = SDL_JoystickOpen(index);
}

void detach() {
    if (pad.joystick == nullptr) return;
    // Taken before the close, after which the pointer is no longer valid. Detaching needs a device
    // index, which can shift as devices come and go, so the loop finds it by this id.
    const SDL_JoystickID id = SDL_JoystickInstanceID(pad.joystick);
    SDL_JoystickClose(pad.joystick);
    pad.joystick = nullptr;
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
    // "attach" and "detach" carry no name and value, so they end here; "button a 1" goes on with
    // name "a" and value 1, if a pad is attached.
    if (!(fields >> name >> value) || pad.joystick == nullptr) return;
    if (word == "button") {
        const SDL_GameControllerButton button = SDL_GameControllerGetButtonFromString(name.c_str());
        if (button != SDL_CONTROLLER_BUTTON_INVALID)
            SDL_JoystickSetVirtualButton(pad.joystick, button, value != 0 ? SDL_PRESSED : SDL_RELEASED);
    } else if (word == "axis") {
        const SDL_GameControllerAxis axis = SDL_GameControllerGetAxisFromString(name.c_str());
        if (axis != SDL_CONTROLLER_AXIS_INVALID)
            SDL_JoystickSetVirtualAxis(pad.joystick, axis, static_cast<Sint16>(value));
    }
}

}  // namespace

void test_pad_start() {
    const char* file = std::getenv("KEST_TEST_PAD");
    pad.path = file != nullptr ? file : "";
    pad.read_to = 0;
    pad.partial.clear();
}

void test_pad_poll() {
    if (pad.path.empty()) return;
    // Opened anew at each poll; read_to keeps the place, so earlier bytes are not taken twice.
    FILE* in = std::fopen(pad.path.c_str(), "rb");
    if (in == nullptr) return;
    if (std::fseek(in, pad.read_to, SEEK_SET) == 0) {
        char buf[512];
        size_t got = 0;
        while ((got = std::fread(buf, 1, sizeof buf, in)) > 0) {
            pad.read_to += static_cast<long>(got);
            pad.partial.append(buf, got);
        }
    }
    (void)std::fclose(in);  // only read
    // One line a poll: a pad attached is opened by the events of this poll,
    // before the next line presses its buttons.
    const size_t end = pad.partial.find('\n');
    // A line still without its end waits in partial for the rest.
    if (end == std::string::npos) return;
    carry_out(pad.partial.substr(0, end));
    pad.partial.erase(0, end + 1);
}

void test_pad_stop() {
    detach();
    pad.path.clear();
}
