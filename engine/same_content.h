// SPDX-License-Identifier: GPL-2.0-or-later
// Whether an installed file already holds what an entry would put there.
#pragma once
#include "engine/manifest.h"

// True when the file at `destination` holds exactly the bytes the entry
// installs: its source, unpacked where it is packed. Lengths are compared
// first (a packed source's header gives its unpacked length), so a file that
// differs in length costs two opens and no reads. Uses B_SCREEN. A file that
// cannot be read counts as different; a drive error shows in the state.
bool same_as_installed(const InstallEntry& entry, const char* destination);

// True when the file at `destination` holds the first bytes of what the entry
// installs: none, some or all of them, as a write of it stopped at any point
// leaves it.
bool beginning_of_installed(const InstallEntry& entry, const char* destination);

// True when the two files hold the same bytes. Uses B_SCREEN; a file that
// cannot be read counts as different.
bool same_files(const char* a, const char* b);
