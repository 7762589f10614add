// SPDX-License-Identifier: GPL-2.0-or-later
// A recording, in order, of every change the programs make to files and
// directories: what a power cut could leave depends on that order and on
// which changes were synced, which neither the files left nor the fault plan
// show. For tests only: it is on when KEST_TEST_OPERATION_LOG names a file,
// and a test rebuilds each state a power cut could leave from it.
//
// One entry per change, its fields separated by tabs, ended by a line feed:
//   create PATH            a new file's name made
//   truncate PATH SIZE     a file's length set
//   write PATH OFFSET N    followed by the N bytes written at OFFSET
//   fsync PATH             a file's data made durable
//   dirsync PATH           a directory's names made durable
//   mkdir PATH | rename FROM TO | remove PATH | rmdir PATH
// Paths are the host paths the calls were given.
#pragma once
#include <cstdint>
#include <span>
#include <string>

enum LoggedChange : uint8_t {
    LOGGED_CREATE,
    LOGGED_TRUNCATE,
    LOGGED_WRITE,
    LOGGED_FSYNC,
    LOGGED_DIRSYNC,
    LOGGED_MKDIR,
    LOGGED_RENAME,
    LOGGED_REMOVE,
    LOGGED_RMDIR,
};

// Whether the recording is on; the callers skip what it alone needs.
bool operation_log_on();
// `other` is the rename's target; `number` the size of a truncate or the
// offset of a write, whose bytes are `bytes`.
void log_operation(LoggedChange change, const std::string& path, const std::string& other = "",
                   uint64_t number = 0, std::span<const uint8_t> bytes = {});
