// SPDX-License-Identifier: GPL-2.0-or-later
// The form of a path that a DOS shell can run.
#pragma once
#include <span>

// Writes into `out` the form of `path` that names the same place under DOS: a
// path that starts with a drive letter as it is written; a host path that lies
// on a drive as that drive's path from its root, names as found on the host
// ("C:\GAMES\KEST", "C:" for the drive's root). False for a host path on no
// drive: `out` then holds it as a host path from the root, which DOS cannot
// reach. The text is cut short rather than overrun.
bool dos_form(const char* path, std::span<char> out);
