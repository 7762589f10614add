// SPDX-License-Identifier: GPL-2.0-or-later
// kest-restore --list: every file the record of an installation names, with
// its state now, and a verdict a game manager can act on.
#pragma once
#include <string>

#include "tools/restore/disk_source.h"

// `install_dir` is the canonical host path of the game's directory. Prints a
// line per destination and the verdict on stdout. 0 when the installation is
// whole (every destination as installed), else 1. The data disk is looked
// for only for files the record holds no checksum of.
int list_installation(const std::string& install_dir, DiskSource* disk);
