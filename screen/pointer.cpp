// SPDX-License-Identifier: GPL-2.0-or-later
#include "screen/pointer.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "screen/platform_display.h"
#include "screen/back_buffer.h"
#include "state/mouse_state.h"

// Draws the mouse pointer over a surface and puts back the pixels it covered. Saving records the
// mouse position and copies the block there, drawing uses that recorded position, and restoring
// works the block out from it again. One save buffer serves both the back buffer and the display,
// so pointer_in_frame keeps mouse moves off it between pointer_into_frame and
// pointer_out_of_frame.
uint8_t pointer_save_buffer[POINTER_SAVE_BYTES] = {};
bool save_under_valid = false;
int16_t pointer_pos_x = 0;
int16_t pointer_pos_y = 0;
bool pointer_in_frame = false;
const SpriteEntry* current_pointer = nullptr;

PointerBlock pointer_block(int16_t ux, int16_t uy) {
    const int32_t x = ux / 2, y = uy / 2;
    // An image larger than 32 x 33 pixels would leave pixels behind, since restoring covers no
    // more than this block.
    return {x, y, std::min<int32_t>(32, 320 - x), std::min<int32_t>(33, 200 - y)};
}

namespace {

constexpr ClipRectangle FULL_SCREEN = {0, 0, 320, 200, 320, 200};

void save_under_pointer(const uint8_t* surface) {
    pointer_pos_x = mouse_state.x;
    pointer_pos_y = mouse_state.y;
    const PointerBlock b = pointer_block(pointer_pos_x, pointer_pos_y);
    for (int32_t r = 0; r < b.rows; ++r)
        std::memcpy(pointer_save_buffer + std::ptrdiff_t{r} * b.columns,
                    surface + std::ptrdiff_t{b.y + r} * 320 + b.x, size_t(b.columns));
    save_under_valid = true;
}

void restore_under_pointer(uint8_t* surface) {
    if (!save_under_valid) return;
    // Uses the recorded position, not the mouse's current one: rows are packed b.columns apart, so
    // another block shape would misread the buffer.
    const PointerBlock b = pointer_block(pointer_pos_x, pointer_pos_y);
    for (int32_t r = 0; r < b.rows; ++r)
        std::memcpy(surface + std::ptrdiff_t{b.y + r} * 320 + b.x,
                    pointer_save_buffer + std::ptrdiff_t{r} * b.columns, size_t(b.columns));
}

// Draws the pointer image at pointer_pos into a surface, clipped to the whole
// screen, leaving draw_target and ClipRect as they were.
void draw_pointer_into(uint8_t* surface) {
    if (current_pointer == nullptr) return;
    uint8_t* const kept_target = draw_target;
    const ClipRectangle kept_clip = ClipRect;
    draw_target = surface;
    ClipRect = FULL_SCREEN;
    draw_sprite(pointer_pos_x, pointer_pos_y, *current_pointer);
    draw_target = kept_target;
    ClipRect = kept_clip;
}

}  // namespace

void pointer_into_frame() {
    if (!mouse_present) return;
    // Set before the save, so that a mouse event arriving from here on leaves the buffer alone.
    pointer_in_frame = true;
    save_under_pointer(BackBuffer);
    draw_pointer_into(BackBuffer);
}

void pointer_out_of_frame() {
    if (!mouse_present) return;
    restore_under_pointer(BackBuffer);
    pointer_in_frame = false;
}

void move_pointer_on_screen() {
    if (!mouse_present) return;
    uint8_t* display = platform_display_memory();
    // The old pointer must go before the new block is saved, or overlapping pointer pixels would
    // be saved as background.
    restore_under_pointer(display);
    save_under_pointer(display);
    draw_pointer_into(display);
}

void pointer_follow_mouse() {
    if (!pointer_in_frame) move_pointer_on_screen();
}
