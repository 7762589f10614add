// SPDX-License-Identifier: GPL-2.0-or-later
// Installing the manifest, one entry per call.
#pragma once
#include <span>

// Installs the entry at entry_index: the end marker ends the run
// (STATE_COMPLETE, install_complete), a directory entry is made, a file entry
// is saved first (once per index and run) and then copied or unpacked into
// the install directory. A finished entry advances entry_index and
// installed_count; a failure leaves both and says why through the state.
void install_next_entry();

// `buffer` holds install_dir; on return it holds the destination of the entry
// at entry_index, '/' throughout (C:/KEST/DATA//HSPR-0-D.DAT).
void build_dest_path(std::span<char> buffer);
