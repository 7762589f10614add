// SPDX-License-Identifier: GPL-2.0-or-later
// The data disk: one source for every file entry of the install manifest.
#pragma once
#include <string>
#include <vector>

#include "engine/manifest.h"
#include "tools/mkdemo/demo_file.h"

// The file name an entry's source names: after "datadisk/", without the
// trailing blanks.
std::string source_file_name(const InstallEntry& entry);
// Every distinct source of the manifest, in manifest order.
std::vector<DemoFile> data_disk_files(uint64_t seed);
