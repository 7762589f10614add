// SPDX-License-Identifier: GPL-2.0-or-later
// A disk image opened by what it holds, whatever its name: a FAT volume (a
// floppy image, or a larger one, whole or as the first FAT partition), an
// ISO 9660 image, a zip archive, a cue sheet and the bin it names, a bin of
// raw MODE1 sectors; and a floppy image inside a CD image or archive.
#pragma once
#include <string>

#include "host/disk_image/image_volume.h"

// `fd` is the open image file (kept open by the caller while the volume is
// used), `path` its host path (a cue sheet's bin is found beside it). False,
// with *why, for a file that is no image or a damaged one. *bin_fd gets the
// bin's descriptor when a cue sheet named one (else -1), for the caller to keep.
bool open_image(int fd, const std::string& path, ImageVolume* volume, int* bin_fd, std::string* why);
// Whether the folder holds both data/ and datadisk/ (any case).
bool holds_data_disk_folders(const ImageVolume& volume, uint32_t folder);
// Where the data disk lies in the image: the root when it holds data/ or
// datadisk/, else the one folder directly below that holds both, else the root.
uint32_t data_disk_folder(const ImageVolume& volume);
