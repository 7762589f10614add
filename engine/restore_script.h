// The restore script "restkes.bat": a DOS batch file in the install directory
// that copies the saved originals back over the data disk's files.
#pragma once
#include "files/file_services.h"

// The open script, or -1 when none is open. It stays open from a successful
// check until the shutdown closes it.
extern FileHandle restore_script_handle;

// Closes a script left open by an earlier check, creates the script anew and
// writes its header: "COPY <dir>\BACK_KES\*.DAT <dir>\DATA", CR LF, CR LF.
// A script that cannot be created is no error: the run goes on without one.
// Starts the run's backups afresh (last_backed_up_index = -1), so that this
// script gets a line for every file saved from now on.
void write_restore_header();

// Appends "COPY <backup>  <original>" and CR LF. False after a failed flush,
// reported as STATE_FILE_ERROR with MSG_WRITE_ERROR unless the state is
// STATE_INSERT_DISK.
bool append_restore_line(const char* original_path, const char* backup_path);
