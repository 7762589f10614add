// SPDX-License-Identifier: GPL-2.0-or-later
// A FAT12, FAT16 or FAT32 volume, read-only: its directories read and every
// cluster chain followed when it is opened, so that a chain that loops,
// leaves the volume or crosses another is found before anything is read.
#pragma once
#include <string>

#include "host/disk_image/image_volume.h"

// False, with *why, for a volume that cannot be read as it is.
bool open_fat_volume(const ByteSource& source, const FatLayout& layout, ImageVolume* volume, std::string* why);

extern const VolumeReader FAT_READER;
