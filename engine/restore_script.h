// SPDX-License-Identifier: GPL-2.0-or-later
// The restore script "restkes.bat": a DOS batch file in the install directory
// that copies the saved originals back over the data disk's files.
#pragma once

// Writes the script anew: its header, "COPY <dir>\BACK_KES\*.DAT <dir>\DATA",
// CR LF, CR LF, then the lines of the script an earlier run left whose saved
// files are still there. A path with a blank is written in quotes. The script
// is written whole under a temporary name and renamed over the one in place,
// at the header and at every line. A script that cannot be created (an
// ordinary failure) is no error: the run goes on without one. Every write must go through whole: a short or failed
// write or flush is reported as for any other file (STATE_DISK_FULL, or
// STATE_FILE_ERROR with MSG_WRITE_ERROR, or the critical-error handler's
// report). Starts the run's backups afresh (last_backed_up_index = -1), so
// that this script gets a line for every file saved from now on.
void write_restore_header();

// True when the script on disk holds all that was written to it. After a
// failed write or a creation the handler reported, it first writes the
// script anew, whole; false when that fails too, reported as above.
bool restore_script_whole();

// Adds "COPY <backup>  <original>" and CR LF (once: a line carried over is
// not repeated), after writing a broken script anew. False when the line is
// not on disk, reported as above.
bool append_restore_line(const char* original_path, const char* backup_path);
