// SPDX-License-Identifier: GPL-2.0-or-later
#include "control/language_screen.h"

#include "state/installer_state.h"
#include "input/keyboard.h"
#include "input/mouse.h"
#include "screen/shapes.h"

// Handles one frame of the language choice each time update_language_screen is called. The
// highlight persists between calls in highlighted_flag, which keys or the pointer change, and a
// confirmation stores it as the language and moves the state on to path entry.
uint8_t highlighted_flag = 0;

namespace {

void frame_flag(uint8_t flag) {
    const FlagBox& box = FLAG_BOXES[flag];
    draw_flag_highlight(box.left, box.top, box.width, box.height, FLAG_FRAME_COLOUR);
}

void confirm_flag(uint8_t flag) {
    current_language = flag;
    InstallState = STATE_PATH_ENTRY;
}

// The pointer on a flag frames it and, with the left button held, confirms it.
bool track_pointer(uint8_t flag) {
    const FlagBox& box = FLAG_BOXES[flag];
    if (!pointer_in_box(box.left, box.top, box.width, box.height)) return false;
    frame_flag(flag);
    highlighted_flag = flag;
    if (mouse_state.left_down) confirm_flag(flag);
    return true;
}

}  // namespace

bool pointer_in_box(uint16_t left, uint16_t top, uint16_t width, uint16_t height) {
    // Mouse x 132 and 133 both halve to 66 = 13 + 53, still inside; 134 gives 67 and is outside.
    const int32_t px = mouse_state.x / 2, py = mouse_state.y / 2;
    return px >= left && px <= left + width && py >= top && py <= top + height;
}

void draw_flag_highlight(uint16_t left, uint16_t top, uint16_t width, uint16_t height, uint8_t colour) {
    draw_outline(left, top, static_cast<uint16_t>(left + width), static_cast<uint16_t>(top + height), colour);
}

void update_language_screen() {
    // Enter comes before the pointer check, so it confirms the flag highlighted by an earlier
    // call.
    if (last_scan_code == SCAN_ENTER) {
        confirm_flag(highlighted_flag);
        return;
    }
    // A pointer on a flag returns here, so E and F have no effect meanwhile.
    if (track_pointer(LANGUAGE_ENGLISH) || track_pointer(LANGUAGE_FRENCH)) return;
    if (last_scan_code == SCAN_E) highlighted_flag = LANGUAGE_ENGLISH;
    if (last_scan_code == SCAN_F) highlighted_flag = LANGUAGE_FRENCH;
    frame_flag(highlighted_flag);
}
