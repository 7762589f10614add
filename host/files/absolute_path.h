// SPDX-License-Identifier: GPL-2.0-or-later
// Host paths made absolute, below the drives and the DOSBox configuration
// that both need them.
#pragma once
#include <string>

// An absolute host path with single '/', no "." or "..": relative ones
// from the process's directory.
std::string absolute_host_path(const std::string& path);
// The process changed its directory (or may have): the next relative path
// asks for it again instead of using the one kept.
void forget_process_directory();
