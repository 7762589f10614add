// SPDX-License-Identifier: GPL-2.0-or-later
// Whole files through the installer's file services, so that the fault plan
// applies to them as to the installer's own.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// False when the file cannot be opened or read, or is larger than `limit`.
bool read_whole_file(const std::string& path, std::vector<uint8_t>* out, uint32_t limit = 64u << 20);
// The content of a data disk's file as the installer installs it: unpacked
// when `packed`. False when it cannot be read or does not unpack.
bool installed_form(const std::string& path, bool packed, std::vector<uint8_t>* out);
