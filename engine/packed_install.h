// SPDX-License-Identifier: GPL-2.0-or-later
// Installing a file entry stored RNC-packed: read whole into B_SCREEN,
// unpacked there in place and written with one write.
#pragma once
#include <cstdint>

#include "engine/manifest.h"

// Reads the entry's packed source into consecutive PACKED_READ_CHUNK slots of
// B_SCREEN (each read capped at the room left), presenting a frame after each,
// and unpacks it there. Answers the unpacked length, or -1 when the source is
// missing, cannot be opened or measured, is not packed, does not fit
// B_SCREEN, or does not unpack.
int32_t read_and_unpack(const InstallEntry& entry);

// The packed path of the installation step; finishes the entry on success.
// Nothing is opened at `destination` unless the source unpacked.
void install_packed(const InstallEntry& entry, const char* destination);
