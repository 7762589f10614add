// SPDX-License-Identifier: GPL-2.0-or-later
// The console phase: the installer's own four screen data files must be
// present before anything else happens.
#pragma once
#include <cstdint>

// The four files, in the order they are checked.
constexpr const char* REQUIRED_FILE_PATHS[] = {"data/mpalette.dat", "data/mpointer.dat", "data/mpointer.tab",
                                               "data/mtit.dat"};

// Prints the loading line and a line for each missing file, then the summary
// when any is missing. Answers the number of missing files.
uint32_t check_required_files();
