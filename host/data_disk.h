// SPDX-License-Identifier: GPL-2.0-or-later
// Where the installer starts: the directory that holds the data disk's data/
// and datadisk/, named by KEST_DISK, the current one, or the one place under
// the mount points of removable media and images that holds it.
#pragma once
#include <span>
#include <string>
#include <vector>

// Makes the data disk's directory the current one. 0, or 2 after one line on
// stderr for a KEST_DISK that is not an existing directory. When the current
// directory holds neither data/ nor datadisk/ and the one place that holds
// them is found, one stderr line says where; when none or several are found,
// the start goes on where it is, to the console lines of the missing files.
int host_enter_data_disk();
// After those console lines: one stderr line on why no data disk was taken
// (none found, or which several), naming KEST_DISK; nothing when one was.
void host_explain_missing_data_disk();

// Both directories, or either (names without regard to case).
bool holds_data_disk(const std::string& dir);
bool holds_part_of_data_disk(const std::string& dir);
// The directories directly under each root and one level below that hold the
// data disk, each once (by its real path), in the order of the roots, then of
// the names.
std::vector<std::string> data_disk_candidates(std::span<const std::string> roots);
// /media/$USER, /run/media/$USER, /media and /mnt.
std::vector<std::string> media_roots();
// The roots searched: KEST_MEDIA_ROOTS (colon-separated; a setting for tests,
// which must not depend on what the machine has mounted) or media_roots().
std::vector<std::string> searched_media_roots();
