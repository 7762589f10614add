// SPDX-License-Identifier: GPL-2.0-or-later
// The restore script "restkes.bat": a DOS batch file in the install directory
// that copies the saved originals back over the data disk's files.
#pragma once
#include "files/file_services.h"

// The open script, or -1 when none is open. It stays open from a successful
// check until the shutdown closes it.
extern FileHandle restore_script_handle;

// Closes a script left open by an earlier check, creates the script anew and
// writes its header: "COPY <dir>\BACK_KES\*.DAT <dir>\DATA", CR LF, CR LF.
// A script that cannot be created (an ordinary failure) is no error: the run
// goes on without one. Every write must go through whole: a short or failed
// write or flush is reported as for any other file (STATE_DISK_FULL, or
// STATE_FILE_ERROR with MSG_WRITE_ERROR, or the critical-error handler's
// report). Starts the run's backups afresh (last_backed_up_index = -1), so
// that this script gets a line for every file saved from now on.
void write_restore_header();

// True when the script on disk holds all that was written to it. After a
// failed write or a creation the handler reported, it first writes the
// script anew, whole; false when that fails too, reported as above.
bool restore_script_whole();

// Appends "COPY <backup>  <original>" and CR LF, after writing a broken
// script anew. False when the line is not on disk, reported as above.
bool append_restore_line(const char* original_path, const char* backup_path);
