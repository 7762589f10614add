// SPDX-License-Identifier: GPL-2.0-or-later
// The desktop's message box, for what a person must read when no terminal
// shows the program's standard error.
#pragma once
#include <cstddef>
#include <span>
#include <string>

// SDL's box does not wrap: a longer line would make it wider than the screen.
constexpr size_t BOX_COLUMNS = 80;

// Shows text under the window's title until the person answers; works
// before any window or video start. Test seam: with KEST_TEST_MESSAGE_BOX=FILE
// set, the text and a line "--" are appended to FILE instead, so that tests
// see what a person would without a box that waits for a click (the box
// itself shows message_box_text).
void show_message_box(const char* text);
// The same box with these buttons, left to right (Enter picks the first,
// Escape and the box's close the last): the index picked, or -1 when no box
// could be shown. Test seam: with KEST_TEST_MESSAGE_BOX=FILE the text, a
// line "[LABEL]" for each button, "> LABEL" for the one picked and "--" go
// to FILE; a box picks the button named by the line of
// KEST_TEST_MESSAGE_BOX_ANSWERS after those FILE shows answered (the last
// button when that line names none).
int show_choice_box(const char* text, std::span<const std::string> buttons);
// The text with each line longer than BOX_COLUMNS broken at its last blank
// within them (a word longer than a line stays whole).
std::string message_box_text(const char* text);
