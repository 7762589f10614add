// SPDX-License-Identifier: GPL-2.0-or-later
// The console phase: the installer's own four screen data files must be
// present before anything else happens.
#pragma once
#include <cstdint>

// Prints the loading line and a line for each missing file, then the summary
// when any is missing. Answers the number of missing files.
uint32_t check_required_files();
