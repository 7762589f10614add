// SPDX-License-Identifier: GPL-2.0-or-later
// What a tool that works on a whole directory tree needs beyond the file
// services: what lies at a path, the names in a directory, removing an empty
// directory, and where a path leads. On host paths, through the fault plan
// like every other operation of the file layer.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

enum HostKind : uint8_t { HOST_MISSING, HOST_FILE, HOST_DIRECTORY, HOST_OTHER, HOST_UNREADABLE };

// Follows links; the plan's "stat" rules apply.
HostKind host_kind(const std::string& path);
// The names in a directory, in byte order, without "." and ".."; the plan's
// "open" rules apply. False when it cannot be read.
bool host_list_directory(const std::string& path, std::vector<std::string>* names);
// Removes an empty directory; the plan's "remove" rules apply.
bool host_remove_directory(const std::string& path);
// Syncs a directory, so that what was removed from it stays removed; the
// plan's "flush" rules apply.
bool host_sync_directory(const std::string& path);
// The host path a DOS or host path names, each existing name found without
// regard to case and the rest as written. False for a path on a drive that
// does not exist, or one that does not fit.
bool host_locate(const char* path, std::string* out);
// `path` with the links and dots of its directory resolved and its last name
// kept as it is (a link there is the name itself, as a rename replaces it).
// False when the directory does not exist.
bool host_canonical_parent(const std::string& path, std::string* out);
