// SPDX-License-Identifier: GPL-2.0-or-later
// The title screen's choice of language: a frame around the flag under the
// pointer or picked with E and F; a click or Enter confirms it.
#pragma once
#include <cstdint>

struct FlagBox {
    uint16_t left, top, width, height;  // screen pixels
};
constexpr FlagBox FLAG_BOXES[2] = {
    {13, 61, 53, 38},   // English
    {13, 147, 53, 38},  // French
};
constexpr uint8_t FLAG_FRAME_COLOUR = 18;

extern uint8_t highlighted_flag;  // the flag framed, which Enter confirms

void update_language_screen();
// The halved pointer position lies in the box, both far edges included.
bool pointer_in_box(uint16_t left, uint16_t top, uint16_t width, uint16_t height);
void draw_flag_highlight(uint16_t left, uint16_t top, uint16_t width, uint16_t height, uint8_t colour);
