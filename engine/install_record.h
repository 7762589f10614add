// SPDX-License-Identifier: GPL-2.0-or-later
// Telling the host, entry by entry, what the installation adds.
#pragma once
#include <span>

#include "engine/manifest.h"

// The name of an entry's destination below the install directory, as the
// record keeps it: "SAVE2" for a directory entry, "RECONFIG.EXE" or
// "DATA\MISS39.DAT" for a file entry, without the trailing blanks.
void destination_name(const InstallEntry& entry, std::span<char> out);

// Notes whether the entry's destination exists, before it is written.
void note_destination(const InstallEntry& entry, bool existed);

// Notes every destination of a run in the chosen language (the entries before
// the English-only block, then the English ones or the French ones), before
// the first is written.
void note_run_destinations();

// Whether the record of an earlier run names the entry's destination as added.
bool added_by_earlier_run(const InstallEntry& entry);

// Whether the entry's destination still holds what the record says an
// earlier run left there (its size and SHA-256).
bool left_by_earlier_run(const InstallEntry& entry);
