// SPDX-License-Identifier: GPL-2.0-or-later
// Where the install directory lies on the host, and what is in it, looked up
// beside the file layer: the fault plan and the installer see none of it.
#pragma once
#include <cstdint>
#include <string>

constexpr const char* RESTORE_SCRIPT_NAME = "restkes.bat";  // as the installer names it

// The host path that a DOS path names now, found without regard to case;
// empty for a path on a drive that does not exist or one that does not fit.
std::string host_path_of(const char* dos_path);
bool host_entry_exists(const std::string& directory, const char* name);
// The saved originals in the directory's BACK_KES: its files, without the
// one a backup is written under until it is complete.
uint32_t count_saved_originals(const std::string& directory);
