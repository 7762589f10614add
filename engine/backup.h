// SPDX-License-Identifier: GPL-2.0-or-later
// Saving the installed game's file into "BACK_KES" before an entry replaces it.
#pragma once
#include "engine/manifest.h"

constexpr const char* BACKUP_DIRECTORY = "BACK_KES";
// The name a backup is written under until it is complete: no manifest file
// has it and the restore script's "*.DAT" line does not take it.
constexpr const char* BACKUP_TEMPORARY = "BACKUP.TMP";

// Makes sure the file that `entry` replaces is safe; `present` tells whether
// the destination exists. True when the entry may
// go on: backups are off, there is nothing to save (no file, or one that
// already holds what the entry installs), the file was saved, or a
// backup of it already exists (the game's own file, saved the first time,
// which is kept). False when the backup could not be completed: the state
// then says why (STATE_DISK_FULL, or STATE_FILE_ERROR with MSG_READ_ERROR or
// MSG_WRITE_ERROR, or the critical-error handler's report) and nothing lies
// under the backup name. A saved file the script's first line does not bring
// back gets a line of its own.
bool backup_original(const InstallEntry& entry, bool present);

// Makes sure the file at a destination the record names as added by an
// earlier run is safe before the entry installs over it. What that run is
// known to have left there (the record's sum), or the data disk's own bytes,
// whole or the first part of them (a write stopped midway), need nothing.
// Anything else may be someone's file, put there after a run that was stopped
// before it wrote there: it is saved under a name of its own in BACK_KES that
// the restore script does not copy back. True and false as for
// backup_original.
bool keep_unproven_file(const InstallEntry& entry);

// Whether the script's first line, "COPY ...\BACK_KES\*.DAT ...\DATA", brings
// the entry's saved file back; the file layer drops the name's trailing blanks.
bool restored_by_wildcard(const InstallEntry& entry);
