// SPDX-License-Identifier: GPL-2.0-or-later
// A name made, created or renamed is durable only once its directory is
// synced: these sync it, as a flush of the directory's path that the fault
// plan sees, so that a failed sync is a write error of the operation.
#pragma once
#include <cstdint>
#include <string>

#include "host/files/errors.h"

// Syncs the directory open as `directory` (an O_PATH descriptor will do),
// whose host path is `path`. A file system that cannot sync a directory
// (EINVAL) is no failure.
HostStatus sync_directory_at(int directory, const std::string& path, int8_t drive);
// Syncs the directory at `path`, opened beneath its root.
HostStatus sync_directory(const std::string& path, int8_t drive);
// Syncs the directory that holds `file`.
HostStatus sync_directory_of(const std::string& file, int8_t drive);
// The host path of the directory that holds `path`.
std::string directory_of(const std::string& path);

// A temporary's name is relied on by nothing but the rename that gives the
// file its real name, and that rename syncs the directory: so the sync of a
// temporary's directory waits until then. Should anything else change the
// disk first, the waiting syncs are done before it.
void defer_name_sync(const std::string& file, int8_t drive);
// `file` is being renamed: the rename's own sync stands for its name's.
void drop_deferred_name(const std::string& file);
// Syncs every directory still waiting; the first failure is returned.
HostStatus sync_deferred_names();
void forget_deferred_names();
