// SPDX-License-Identifier: GPL-2.0-or-later
// Installing a file entry byte for byte, in chunks through B_SCREEN.
#pragma once
#include "engine/manifest.h"

// Copies the entry's source to `destination`, drawing the read and write bars
// and presenting a frame before each chunk. Finishes the entry on success.
void install_plain(const InstallEntry& entry, const char* destination);
