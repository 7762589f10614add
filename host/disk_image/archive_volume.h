// SPDX-License-Identifier: GPL-2.0-or-later
// An ISO 9660 image (with Joliet or Rock Ridge names where it has them) or a
// zip archive, read through libarchive. Opening it lists every entry and
// reads its data through once, so that a damaged archive is found before
// anything is installed from it; a file is then read again from the archive
// each time it is opened. This is the archive module: the program reaches it
// through host/disk_image/archive_module.h, which loads it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "host/disk_image/image_volume.h"

// An inner disk image larger than this is not held in memory.
constexpr uint64_t INNER_IMAGE_MAX_BYTES = uint64_t{64} << 20;

// False, with *why, for an archive that cannot be read whole. *fat_images gets
// the files in it that are FAT images themselves (at most 64 MiB each).
bool open_archive_volume(const ByteSource& source, ImageVolume* volume, std::vector<uint32_t>* fat_images,
                         std::string* why);
// The whole of one file of the archive.
bool read_archive_file(const ImageVolume& volume, uint32_t node, std::vector<uint8_t>* out);

extern const VolumeReader ARCHIVE_READER;

// What the archive module exports: the two above, for the program that loads it.
struct ArchiveModule {
    bool (*open_volume)(const ByteSource& source, ImageVolume* volume, std::vector<uint32_t>* fat_images,
                        std::string* why);
    bool (*read_file)(const ImageVolume& volume, uint32_t node, std::vector<uint8_t>* out);
};

extern "C" {
// NOLINTNEXTLINE(readability-identifier-naming): the name the module is asked for
extern const ArchiveModule KEST_ARCHIVE_MODULE __attribute__((weak));
}
