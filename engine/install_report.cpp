#include "engine/install_report.h"

#include "engine/disk_space.h"

bool drive_error_raised() {
    return InstallState == STATE_INSERT_DISK || InstallState == STATE_FILE_ERROR;
}

void report_file_error(const MessagePair& message) {
    if (InstallState == STATE_INSERT_DISK) return;
    InstallState = STATE_FILE_ERROR;
    error_message = message_text(message);
}

void report_unless_raised(const MessagePair& message) {
    if (drive_error_raised()) return;
    report_file_error(message);
}

void report_short_write(uint32_t rest) {
    if (room_for(rest)) report_unless_raised(MSG_WRITE_ERROR);
}
