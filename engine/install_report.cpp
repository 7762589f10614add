// SPDX-License-Identifier: GPL-2.0-or-later
#include "engine/install_report.h"

// Records failures in InstallState and error_message such that STATE_INSERT_DISK is never
// overwritten; report_unless_raised also keeps the message of an earlier file error.
bool drive_error_raised() { return InstallState == STATE_INSERT_DISK || InstallState == STATE_FILE_ERROR; }

void report_file_error(const MessagePair& message) {
    if (InstallState == STATE_INSERT_DISK) return;
    InstallState = STATE_FILE_ERROR;
    error_message = message_text(message);
}

void report_unless_raised(const MessagePair& message) {
    if (drive_error_raised()) return;
    report_file_error(message);
}
