// SPDX-License-Identifier: GPL-2.0-or-later
// Whether a file of `needed` bytes fits on the install drive.
#pragma once
#include <cstdint>

// True when the free bytes (unsigned 32-bit) are greater than `needed`; equal
// is not enough. The install drive is the letter of a leading "X:" of
// install_dir; a path without one asks the volume that holds it. A query that
// fails answers false after setting STATE_FILE_ERROR with MSG_DRIVE_FAULT,
// unless the critical-error handler has set STATE_INSERT_DISK.
bool has_disk_space(uint32_t needed);
// The figures of the last answered check, for the host's line beside a
// full-disk report.
extern uint32_t space_needed_bytes;
extern uint32_t space_free_bytes;

// has_disk_space for a step that then reports a full disk: false after
// setting STATE_DISK_FULL, or after a failed query whose report stands.
bool room_for(uint32_t needed);

// A write that fell short by `rest` bytes: STATE_DISK_FULL when the rest does
// not fit on the install drive, else STATE_FILE_ERROR with MSG_WRITE_ERROR
// unless a drive error stands.
void report_short_write(uint32_t rest);
