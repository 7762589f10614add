// SPDX-License-Identifier: GPL-2.0-or-later
// The four screen files with any contents: loaded as the installer loads
// them, checked, and when the check passes, one frame of the title screen
// drawn with them, the pointer where the input puts it.
//
// Input: the pointer's x and y (one byte each, spread over the layout), then
// the palette, the pointer sprites, their table and the title picture, each
// part ended by the marker below (the last one by the end of the input).
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string_view>

#include "control/screen_setup.h"
#include "state/installer_state.h"
#include "control/language_screen.h"
#include "control/state_machine.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/host_interfaces.h"
#include "fuzz/scratch_dir.h"
#include "input/mouse.h"
#include "resources/resource_list.h"
#include "screen/palette.h"
#include "screen/pointer.h"
#include "screen/sprite.h"
#include "screen/back_buffer.h"

namespace {

constexpr std::string_view MARKER = "#KEST-FILE#";
constexpr const char* FILE_NAMES[] = {"data/mpalette.dat", "data/mpointer.dat", "data/mpointer.tab",
                                      "data/mtit.dat"};
constexpr uint8_t ARROW_POINTER = 1;

void write_part(const char* name, std::string_view bytes) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

void draw_title_frame(int16_t x, int16_t y) {
    force_white_entries(palette_data);
    write_palette(palette_data);
    InstallState = STATE_CHOOSE_LANGUAGE;
    highlighted_flag = 0;
    start_mouse(pointer_follow_mouse);
    current_pointer = &SpriteBank[ARROW_POINTER];
    set_mouse_position(x, y);
    dispatch_state();
    present_frame();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::filesystem::create_directories(scratch_dir() + "/data");
    if (chdir(scratch_dir().c_str()) != 0) std::abort();
    setenv("KEST_HOST", "headless", 1);
    setenv("KEST_MOUSE", "1", 1);
    unsetenv("KEST_SCRIPT");
    unsetenv("KEST_FAULTS");
    unsetenv("KEST_TRACE");
    // The loader prints its console lines; a fuzzing run needs none of them.
    if (std::freopen("/dev/null", "w", stdout) == nullptr) std::abort();
    if (host_start() != 0) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in{data, size};
    const auto x = int16_t(in.take_u8() * 638 / 255);
    const auto y = int16_t(in.take_u8() * 398 / 255);
    std::string_view rest(reinterpret_cast<const char*>(in.data), in.size);
    for (const char* name : FILE_NAMES) {
        const size_t end = rest.find(MARKER);
        write_part(name, rest.substr(0, end));
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + MARKER.size());
    }
    if (open_display()) {
        draw_title_frame(x, y);
        close_display();
    }
    free_resource_list(RESOURCE_LIST);
    host_reset();
    return 0;
}
