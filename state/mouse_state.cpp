// SPDX-License-Identifier: GPL-2.0-or-later
#include "state/mouse_state.h"

// Starts the shared mouse at (320, 200), button up, marked absent.
MouseState mouse_state = {320, 200, 0};
bool mouse_present = false;
