// SPDX-License-Identifier: GPL-2.0-or-later
// The installer's answer to DOS critical errors: it notes what happened in the
// installer's state and lets the failing operation return.
#pragma once
#include <cstdint>

#include "files/file_services.h"

constexpr uint32_t CRITICAL_MESSAGE_SIZE = 80;

// Sets STATE_INSERT_DISK or STATE_FILE_ERROR and error_message for the error
// code; the texts that name a drive get its letter (low byte of device_word,
// 0 for A). Always answers CRITICAL_IGNORE. Runs inside a file operation, so
// it touches no file and draws nothing.
CriticalErrorAnswer critical_error_handler(uint16_t device_word, uint16_t error_code, const void* device_header);
