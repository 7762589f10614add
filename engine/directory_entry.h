// SPDX-License-Identifier: GPL-2.0-or-later
// The manifest's directory entries: made under the install directory unless
// something of that name is there already.
#pragma once

// Works on the entry at entry_index. Finished: both file bars drawn full and a
// frame presented. A directory that cannot be made gives STATE_FILE_ERROR
// with MSG_CANNOT_CREATE_DIR and leaves entry_index on the entry.
void install_directory_entry();
