// The desktop's message box, for what a person must read when no terminal
// shows the program's standard error.
#pragma once

// Shows text under the window's title until the person answers; works
// before any window or video start. Test seam: with KEST_TEST_MESSAGE_BOX=FILE
// set, the text and a line "--" are appended to FILE instead, so that tests
// see what a person would without a box that waits for a click.
void show_message_box(const char* text);
