// SPDX-License-Identifier: GPL-2.0-or-later
// What start-up found on its own, in words for a person who sees no terminal:
// the data disk and the folder of drive C:.
#pragma once
#include <string>

// "disk /media/u/KEST_DATA, C: ~/dosgames" (the home as ~), or with "no
// drive C:"; the disk's part is left out before one is entered.
std::string found_places();
