// SPDX-License-Identifier: GPL-2.0-or-later
// What the host keeps for an uninstall: whether each destination of the
// manifest was there before the data disk was first installed in a directory.
// Implemented in host/.
#pragma once

// Called before the destination is written. `name` is the destination below
// the install directory ("DATA\MISS39.DAT", "SAVE2"). The first answer for a
// name in a directory is kept across runs: a later run never changes it. The
// host deals with a failure to keep it itself; the installation goes on.
void platform_note_destination(const char* install_dir, const char* name, bool existed);

// Whether the record an earlier run left names the destination as added by
// the data disk: what lies there now is the data disk's, whole or half
// written, and never the game's own.
bool platform_added_earlier(const char* install_dir, const char* name);
