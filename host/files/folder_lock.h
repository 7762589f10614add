// SPDX-License-Identifier: GPL-2.0-or-later
// One installation or restore at a time in a game folder: an exclusive lock
// on the folder itself, so that every path that leads to it meets the same
// lock, and the kernel ends it with the process that holds it.
#pragma once
#include <string>

// Locks the folder at host path `path` (any alias of it) for this process and
// confines the file layer's work in it beneath it. The folder already held
// is kept; another one is let go first. False, with `refusal` the line to
// print, when another process holds it or it cannot be opened.
bool claim_game_folder(const std::string& path, std::string* refusal);
void release_game_folder();
