// SPDX-License-Identifier: GPL-2.0-or-later
// Splits a DOS path into the form the host resolves.
#pragma once
#include "files/platform_files.h"

// False when the path does not fit. A drive letter makes a path on that drive,
// relative to its current directory unless a separator follows the colon;
// without a letter the path is a host path. Both separators count, runs of
// them count as one, and blanks ending a component are dropped. On a drive,
// "." and ".." are folded and never climb above the drive's root.
bool parse_dos_path(const char* path, FilePath* out);
