// SPDX-License-Identifier: GPL-2.0-or-later
// The data disk when it is an image: opened once, at start, and seen by the
// file layer below the image's own host path, as a read-only directory
// (/home/me/disk.img/DATADISK/MAIN.EXE). While the installer has not changed
// directory, relative paths are taken from the data disk's folder in it.
#pragma once
#include <cstdint>
#include <string>

#include "host/disk_image/image_volume.h"

// Opens the image at `path` (absolute) and makes it the data disk, its folder
// the current one. False, with *why, for a file that is no image or a damaged one.
bool mount_disk_image(const std::string& path, std::string* why);
void unmount_disk_image();
// The mounted image, or nullptr.
const ImageVolume* mounted_volume();
// The node that a host path names in the image: true when the path lies in
// it (*node is NO_NODE for a name it does not hold), false when it does not.
// *found gets the path with the names as the image spells them.
bool image_lookup(const std::string& path, uint32_t* node, std::string* found);
// The image's path, when `path` is it; for the walker of the file layer.
bool is_image_path(const std::string& path);
// The data disk's folder in the mounted image, as a host path.
const std::string& image_data_disk_directory();
// The current directory inside the image, or nullptr when it is a host one.
const std::string* image_current_directory();
void set_image_current_directory(const std::string& path);
void leave_image_directory();
// Open files of the image, by a small number; -1 when none is free.
int32_t open_image_stream(uint32_t node);
ImageStream* image_stream(int32_t index);
void close_image_stream(int32_t index);
void close_all_image_streams();
// The image file's descriptor, while mounted.
int mounted_image_fd();
