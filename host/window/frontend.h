// SPDX-License-Identifier: GPL-2.0-or-later
// The window frontend (KEST_HOST=sdl): the display in a window, the keyboard
// and the mouse from its events, frames shown no faster than the monitor.
#pragma once
#include "host/frontend.h"

extern const Frontend WINDOW_FRONTEND;
