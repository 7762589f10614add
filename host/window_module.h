// SPDX-License-Identifier: GPL-2.0-or-later
// The window frontend (KEST_HOST=sdl) as start-up sees it: a stand-in that
// loads the window module only where a window may be opened or a box shown
// (a display is named), and passes every call on to the module's table.
#pragma once
#include "host/frontend.h"

extern const Frontend WINDOW_FRONTEND;
