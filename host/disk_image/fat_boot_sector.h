// SPDX-License-Identifier: GPL-2.0-or-later
// Where a FAT volume lies in an image and how it is laid out: from the boot
// sector's parameter block, from the first FAT partition of a master boot
// record, or, for the DOS 1 floppies that have no parameter block, from the
// image's size and the media byte that starts the FAT.
#pragma once
#include <cstdint>
#include <string>

#include "host/disk_image/byte_source.h"
#include "host/disk_image/image_volume.h"

enum FatVerdict : uint8_t {
    FAT_NOT_FAT,  // no sign of a FAT volume: another kind of image, or none
    FAT_DAMAGED,  // a FAT volume that cannot be read as it is; *why says how
    FAT_FOUND,
};

// On FAT_FOUND, *layout describes the volume and *volume is the part of
// `source` that holds it (the partition, or the whole image; bytes after the
// volume's end are left out).
FatVerdict find_fat_volume(const ByteSource& source, FatLayout* layout, ByteSource* volume, std::string* why);
