// SPDX-License-Identifier: GPL-2.0-or-later
// The host directories that stand for the DOS drives.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "host/files/absolute_path.h"

// Reads KEST_DRIVE_<L>, then the DOSBox configuration for the letters left
// (one stderr line for each letter it maps); false (with `refused` naming the
// setting) for a value that is not an existing directory.
bool load_drives(std::string* refused);
// Maps the drive to a directory the person chose for this run (absolute,
// existing); its origin is FOLDER_CHOSEN_ORIGIN.
void map_chosen_drive(int8_t drive, const std::string& directory);
constexpr const char* FOLDER_CHOSEN_ORIGIN = "the folder chosen";
// The drive's host directory, absolute, or nullptr for a drive that does not exist.
const std::string* drive_root(int8_t drive);
// Where the drive's directory came from: "KEST_DRIVE_C", or the DOSBox
// configuration's "FILE, line N"; empty for a drive that does not exist.
const std::string& drive_origin(int8_t drive);
// The drive whose directory holds an absolute host path (the deepest one when
// mappings nest), or -1.
int8_t drive_holding(const std::string& path);
// The user's DOSBox configuration files, those that exist, in the order they are read.
std::vector<std::string> user_dosbox_config_files();
