// SPDX-License-Identifier: GPL-2.0-or-later
// ISO 9660 images and zip archives as the disk image code sees them: told by
// their first bytes here, read by the archive module (libarchive), which is
// loaded only when an archive is to be read.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "host/disk_image/image_volume.h"

// True when `source` starts as an ISO 9660 image or a zip archive does.
bool looks_like_archive(const ByteSource& source);
// False, with *why, for an archive that cannot be read whole, or when the
// module cannot be loaded. *fat_images gets the files in it that are FAT
// images themselves.
bool open_archive_volume_loaded(const ByteSource& source, ImageVolume* volume, std::vector<uint32_t>* fat_images,
                                std::string* why);
// The whole of one file of an archive opened above.
bool read_archive_file_loaded(const ImageVolume& volume, uint32_t node, std::vector<uint8_t>* out);
