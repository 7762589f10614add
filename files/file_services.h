// SPDX-License-Identifier: GPL-2.0-or-later
// File and disk services under the DOS path rules. Every file access of the
// installer goes through here; results are the small integers callers test.
#pragma once
#include <cstdint>

using FileHandle = int32_t;  // > 0 valid, -1 failure

enum OpenMode : uint8_t {
    OPEN_EXISTING,    // an existing file, for reading only
    OPEN_CREATE,      // created or emptied, then open for reading and writing
    OPEN_CREATE_NEW,  // created where no name is, never through a link; for temporary files
};

struct DiskFree {
    uint16_t total_clusters;
    uint16_t free_clusters;
    uint16_t sectors_per_cluster;
    uint16_t bytes_per_sector;
};

using CriticalErrorAnswer = uint8_t;
constexpr CriticalErrorAnswer CRITICAL_IGNORE = 0;
constexpr CriticalErrorAnswer CRITICAL_RETRY = 1;
constexpr CriticalErrorAnswer CRITICAL_ABORT = 2;
constexpr CriticalErrorAnswer CRITICAL_FAIL = 3;

// Critical-error codes in DOS's numbering.
constexpr uint16_t CRITICAL_WRITE_PROTECTED = 0;
constexpr uint16_t CRITICAL_DRIVE_NOT_READY = 2;
constexpr uint16_t CRITICAL_WRITE_FAULT = 10;
constexpr uint16_t CRITICAL_READ_FAULT = 11;
constexpr uint16_t CRITICAL_GENERAL_FAILURE = 12;

// device_word: low byte the drive (0 for A); error_code as above.
using CriticalErrorHandler = CriticalErrorAnswer (*)(uint16_t device_word, uint16_t error_code,
                                                     const void* device_header);

int32_t file_exists(const char* path);  // 0 exists (file or directory), -1 missing
FileHandle open_file(const char* path, OpenMode mode);
int32_t file_length(FileHandle handle);  // -1 when the position cannot be read
int32_t read_file(FileHandle handle, void* buffer, uint32_t count);
int32_t write_file(FileHandle handle, const void* buffer, uint32_t count);
int32_t close_file(FileHandle handle);
int32_t make_directory(const char* path);
int32_t change_directory(const char* path);
void select_drive(uint16_t drive);                       // 1 for A
int32_t disk_free_space(uint16_t drive, DiskFree* out);  // 0 for the current drive
void set_critical_error_handler(CriticalErrorHandler handler);

// Beyond the DOS set, for the engine's safe backups; each 0 or -1.
int32_t flush_file(FileHandle handle);
int32_t rename_file(const char* from, const char* to);  // replaces `to`
int32_t delete_file(const char* path);

// Free space of the volume that holds an existing path (for install paths
// that name no drive letter); 0 or -1 like disk_free_space.
int32_t path_free_space(const char* path, DiskFree* out);
