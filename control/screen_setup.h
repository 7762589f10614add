// SPDX-License-Identifier: GPL-2.0-or-later
// Opening and closing the installer's screen.
#pragma once

// Loads the resource list, checks the screen data, prepares the pointer
// images and switches to the 320 x 200 indexed mode. False, with the reason
// on the console and the mode unchanged, when a file failed.
bool open_display();
// The mouse off, then the video mode of the start.
void close_display();
