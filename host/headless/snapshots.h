// SPDX-License-Identifier: GPL-2.0-or-later
// Pictures of the display as it is now, for the script's snap and dump.
// A file that cannot be written is named in one stderr line; the run goes on.
#pragma once
#include <string>

void snap_display(const std::string& path);  // 320 x 200 RGB PNG, pointer included
void dump_display(const std::string& path);  // 64000 raw palette indices, rows top first
