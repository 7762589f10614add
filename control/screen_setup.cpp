// SPDX-License-Identifier: GPL-2.0-or-later
#include "control/screen_setup.h"

#include <cstdio>

#include "control/screen_data_check.h"
#include "input/mouse.h"
#include "resources/resource_list.h"
#include "screen/sprite.h"
#include "screen/back_buffer.h"

// Opens and closes the display; loading and checking come before the sprite bank and the graphics
// mode, so a failure leaves the mode alone, and closing stops the mouse before it restores the
// mode.
bool open_display() {
    screen_width = 320;
    screen_height = 200;
    const int failed = load_resource_list(RESOURCE_LIST);
    std::fflush(stdout);
    if (failed != 0 || !screen_data_valid()) return false;
    prepare_sprite_bank(sprite_table, sprite_table_end, sprite_data);
    set_graphics_mode(palette_data);
    set_mouse_range();
    return true;
}

void close_display() {
    stop_mouse();
    restore_video_mode();
}
