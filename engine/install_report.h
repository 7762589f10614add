// SPDX-License-Identifier: GPL-2.0-or-later
// How the engine reports a failed file step through the installer's state.
// The critical-error handler may have reported first, from inside the failing
// operation; its report is kept where the rules say so.
#pragma once
#include "state/messages.h"

// True when the handler (or an earlier step) has put the installer into
// STATE_INSERT_DISK or STATE_FILE_ERROR.
bool drive_error_raised();

// STATE_FILE_ERROR with `message`, unless the state is STATE_INSERT_DISK.
void report_file_error(const MessagePair& message);

// STATE_FILE_ERROR with `message`, unless a drive error has been raised
// already (STATE_INSERT_DISK or STATE_FILE_ERROR stand as they are).
void report_unless_raised(const MessagePair& message);
