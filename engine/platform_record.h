// SPDX-License-Identifier: GPL-2.0-or-later
// What the host keeps for an uninstall: whether each destination of the
// manifest was there before the data disk was first installed in a directory.
// Implemented in host/.
#pragma once
#include <cstdint>
#include <span>

// A destination's name below the install directory, NUL-terminated.
using DestinationName = char[64];

// Called before the destination is written. `name` is the destination below
// the install directory ("DATA\MISS39.DAT", "SAVE2"). The first answer for a
// name in a directory is kept across runs: a later run never changes it. The
// host deals with a failure to keep it itself; the installation goes on.
void platform_note_destination(const char* install_dir, const char* name, bool existed);

// Called once at the start of a run, before its first destination is
// touched, with every destination the run will write: the host notes whether
// each is there now, all at once. The per-destination call above still comes
// for each of them.
void platform_note_run(const char* install_dir, std::span<const DestinationName> names);

// Whether the record an earlier run left names the destination as added by
// the data disk: it was not there before the first installation. That alone
// does not make what lies there now the data disk's: the run may have been
// stopped before it wrote there, and someone else may have put a file there
// since.
bool platform_added_earlier(const char* install_dir, const char* name);

// Whether what lies at the destination now has the size and SHA-256 the
// record says an earlier run left there: then it is the data disk's own.
// False when the record has no sum for it, or the file differs or cannot be
// read.
bool platform_as_left_earlier(const char* install_dir, const char* name);

// Tells the user that `file` was saved as `copy`, which the restore script
// does not copy back: either the record names it as added but no earlier run
// is known to have left it as it is (`unproven`), or it differs from both its
// saved original and the data disk's file.
void platform_tell_kept_aside(const char* file, const char* copy, bool unproven);
