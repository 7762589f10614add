// SPDX-License-Identifier: GPL-2.0-or-later
// kest-install's command line: the DOS switch where a DOS user types it
// ("/N"), Linux options ("-N") and the data disk as an argument; --help and
// --version the program answers itself, before this.
#pragma once
#include <vector>

struct InstallArguments {
    const char* disk = nullptr;       // the DISK argument, or none
    std::vector<char*> switch_words;  // the program's name and the words the DOS switch rule reads
    bool verify = false;              // --verify: the data disk (and an installed game) checked
    bool dry_run = false;             // --dry-run: what a batch installation would do, nothing written
};

// 0, or 2 after one line on stderr that names the refused word (and, for an
// option, the options there are). Nothing is read but the words themselves
// and, for one that may name a host path, whether something is there.
int host_read_arguments(int argc, char** argv, InstallArguments* out);
