// SPDX-License-Identifier: GPL-2.0-or-later
// The names that the screens and the progress lines give a manifest entry.
#pragma once
#include <cstdint>
#include <span>

#include "state/installer_state.h"

// The entry's source path in backslash form (datadisk\MAIN.EXE), as a report
// of a missing, unreadable or unwritable file names it.
void entry_source_name(uint16_t index, std::span<char, INSTALL_DIR_SIZE> name);
// The short name shown while the entry is installed (DATA\MMULTI.DAT), cut
// to the buffer.
void entry_shown_name(uint16_t index, std::span<char, INSTALL_DIR_SIZE> name);
