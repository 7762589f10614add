// SPDX-License-Identifier: GPL-2.0-or-later
#include "engine/critical_error_handler.h"

#include <cstring>

#include "state/messages.h"

namespace {

struct CriticalRow {
    uint8_t state;
    const MessagePair* message;
    bool names_drive;  // formatted with the drive letter
};

constexpr uint16_t CRITICAL_ROWS = 13;

// Indexed by DOS error code; every code past the table is a drive fault.
const CriticalRow CRITICAL_TABLE[CRITICAL_ROWS] = {
    {STATE_INSERT_DISK, &MSG_WRITE_PROTECTED, true},  // 0 write-protected disk
    {STATE_FILE_ERROR, &MSG_DRIVE_FAULT, false},      // 1 unknown unit
    {STATE_INSERT_DISK, &MSG_DISK_REMOVED, true},     // 2 drive not ready
    {STATE_FILE_ERROR, &MSG_DRIVE_FAULT, false},      // 3 unknown command
    {STATE_FILE_ERROR, &MSG_DRIVE_FAULT, false},      // 4 data error (CRC)
    {STATE_FILE_ERROR, &MSG_DRIVE_FAULT, false},      // 5 bad request length
    {STATE_INSERT_DISK, &MSG_SEEK_ERROR, true},       // 6 seek error
    {STATE_FILE_ERROR, &MSG_DRIVE_FAULT, false},      // 7 unknown media type
    {STATE_FILE_ERROR, &MSG_DRIVE_FAULT, false},      // 8 sector not found
    {STATE_FILE_ERROR, &MSG_DRIVE_FAULT, false},      // 9 printer out of paper
    {STATE_FILE_ERROR, &MSG_WRITE_ERROR, false},      // 10 write fault
    {STATE_FILE_ERROR, &MSG_READ_ERROR, false},       // 11 read fault
    {STATE_INSERT_DISK, &MSG_GENERAL_FAILURE, true},  // 12 general failure
};

char work_buffer[CRITICAL_MESSAGE_SIZE];
char message_buffer[CRITICAL_MESSAGE_SIZE];

// The work buffer's text with the drive letter in place of "%c".
void format_drive_message(char letter) {
    uint32_t out = 0;
    for (uint32_t in = 0; work_buffer[in] != '\0' && out + 1 < CRITICAL_MESSAGE_SIZE; ++in) {
        if (work_buffer[in] == '%' && work_buffer[in + 1] == 'c') {
            message_buffer[out++] = letter;
            ++in;
        } else {
            message_buffer[out++] = work_buffer[in];
        }
    }
    message_buffer[out] = '\0';
}

}  // namespace

CriticalErrorAnswer critical_error_handler(uint16_t device_word, uint16_t error_code,
                                           const void* /*device_header*/) {
    const auto drive = static_cast<uint8_t>(device_word & 0xFF);
    InstallState = STATE_FILE_ERROR;
    error_message = message_text(MSG_DRIVE_FAULT);
    if (error_code >= CRITICAL_ROWS) return CRITICAL_IGNORE;

    const CriticalRow& row = CRITICAL_TABLE[error_code];
    InstallState = row.state;
    if (!row.names_drive) {
        error_message = message_text(*row.message);
        return CRITICAL_IGNORE;
    }
    std::strncpy(work_buffer, message_text(*row.message), CRITICAL_MESSAGE_SIZE - 1);
    work_buffer[CRITICAL_MESSAGE_SIZE - 1] = '\0';
    format_drive_message(static_cast<char>('A' + drive));
    error_message = message_buffer;
    return CRITICAL_IGNORE;
}
