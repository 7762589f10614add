// SPDX-License-Identifier: GPL-2.0-or-later
// kest-install --verify: the data disk checked without installing it, and
// the files installed from it checked against it.
#pragma once
#include <cstdint>
#include <span>
#include <string>

// What is wrong with the stored bytes of a manifest source, or empty when
// they are sound: a packed one must have a method-1 header, be as long as the
// header says, match both check values and unpack to the header's size.
std::string stored_file_problem(std::span<const uint8_t> stored, bool packed);

// Run in the data disk's directory, with the file layer started. Checks every
// source of the manifest, then, when `install_path` (as typed into the path
// field) leads to a directory, the files of a run in `french` or English
// installed there. One stdout line per bad file and a summary per part; 0
// when all is sound, else 1.
int verify_installation(const std::string& install_path, bool french);
