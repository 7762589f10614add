// SPDX-License-Identifier: GPL-2.0-or-later
// The loaded screen data files are checked before the display opens, so that
// a damaged file never reaches the drawing code.
#pragma once

// True when the palette, the title picture and the pointer sprites are sound;
// otherwise prints one console line naming the file and the fault.
bool screen_data_valid();
