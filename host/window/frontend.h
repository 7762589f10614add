// SPDX-License-Identifier: GPL-2.0-or-later
// The window frontend (KEST_HOST=sdl): the display in a window, the keyboard
// and the mouse from its events, frames shown no faster than the monitor.
// Its table is what the window module exports; start-up reaches it through
// host/window_module.h, which loads the module. Weak, so that a program that
// does not link the window in sees no table until the module is loaded.
#pragma once
#include "host/frontend.h"

extern "C" {
// NOLINTNEXTLINE(readability-identifier-naming): the name the module is asked for
extern const Frontend SDL_WINDOW_FRONTEND __attribute__((weak));
}
