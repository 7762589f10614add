// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <SDL.h>

// Before the window goes, on X11: the server takes in all that SDL sent it
// before, on any of its connections.
void sdl_x11_settle(SDL_Window* window);
