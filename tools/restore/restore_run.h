// SPDX-License-Identifier: GPL-2.0-or-later
// Carrying out a restore: the script's copies, and with --remove-added the
// removal of what the data disk added and the cleaning up after it.
#pragma once
#include <csignal>
#include <string>

struct RestoreOptions {
    bool dry_run = false;
    bool remove_added = false;
    bool progress = false;  // a line per file as it is done (a terminal)
    std::string disk_dir;   // KEST_DISK: where the data disk is, when it is needed
};

// `install_dir` is the canonical host path of the game's directory. Prints
// what it does on stdout and one line per failure on stderr. 0 when every
// line was carried out and nothing failed, else 1.
int run_restore(const std::string& install_dir, const RestoreOptions& options);

// Set by the handler of SIGINT, SIGTERM and SIGHUP to the signal's number: the
// run finishes the file in progress, stops and answers 128 + that number.
extern volatile sig_atomic_t restore_stop_signal;
