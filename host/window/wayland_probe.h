// SPDX-License-Identifier: GPL-2.0-or-later
// Whether a Wayland display offers what the window needs, asked before SDL
// is: SDL's Wayland driver crashes on a compositor without a seat (one with
// no input devices), where it should have refused.
#pragma once

// True when the compositor named by the environment answers and offers a
// compositor, shared memory, the XDG shell and a seat. Otherwise false, with
// what it lacks in *missing (a static text).
bool wayland_offers_window(const char** missing);
