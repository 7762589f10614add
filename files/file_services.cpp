// SPDX-License-Identifier: GPL-2.0-or-later
#include "files/file_services.h"

#include <cstring>
#include <span>

#include "files/critical_error.h"
#include "files/disk_figures.h"
#include "files/dos_path.h"
#include "files/drive_state.h"

namespace {

// Serves file and disk requests by parsing the path, calling the host and reducing its HostStatus
// to a small integer. A path that does not parse gives -1 before the host is called. After a
// failure retry_host_call decides whether to try again: call_host then repeats the whole call,
// while read_file and write_file run their own loops to resume behind the bytes already moved.
// change_directory and select_drive update the drive state that later calls depend on.
int32_t result_of(const HostStatus& status) { return status.ok ? 0 : -1; }

// Repeats a host call for as long as the critical-error handler answers retry.
template <typename HostCall>
HostStatus call_host(HostCall call) {
    HostStatus status;
    // The question is put after a success too, so retry_host_call has to answer false for one, or
    // the loop would not end.
    do {
        status = call();
    } while (retry_host_call(status));
    return status;
}

// An operation on one path: 0, or -1 when the path is malformed or the call fails.
template <typename HostCall>
int32_t path_operation(const char* path, HostCall call) {
    FilePath parsed;
    if (!parse_dos_path(path, &parsed)) return -1;
    return result_of(call_host([&] { return call(parsed); }));
}

}  // namespace

int32_t file_exists(const char* path) {
    return path_operation(path, [](const FilePath& p) { return platform_stat(p); });
}

FileHandle open_file(const char* path, OpenMode mode) {
    FilePath parsed;
    if (!parse_dos_path(path, &parsed)) return -1;
    FileHandle handle = -1;
    HostStatus status = call_host([&] { return platform_open(parsed, mode, &handle); });
    // `handle` counts only on success, so a value left by a failed attempt is not returned.
    return status.ok ? handle : -1;
}

int32_t file_length(FileHandle handle) {
    int64_t length = -1;
    HostStatus status = call_host([&] { return platform_file_length(handle, &length); });
    // A file of 2147483648 bytes or more gives -1, as its length would not fit the signed result.
    if (!status.ok || length > INT32_MAX) return -1;
    return static_cast<int32_t>(length);
}

// One host call moves what it can; after a failure the bytes already moved
// are the result, and a retry goes on from there.
int32_t read_file(FileHandle handle, void* buffer, uint32_t count) {
    // The count is returned as a signed number with -1 for failure, so one call moves at most
    // 2147483647 bytes.
    if (count > INT32_MAX) count = INT32_MAX;
    std::span<uint8_t> bytes(static_cast<uint8_t*>(buffer), count);
    uint32_t total = 0;
    for (;;) {
        uint32_t done = 0;
        // If 100 of 300 bytes arrive before a failure, the retry asks for the other 200 and stores
        // them from buffer + 100.
        HostStatus status = platform_read(handle, bytes.subspan(total), &done);
        total += done;
        // Success ends the read even when fewer bytes came than were asked for; the caller sees
        // the short count.
        if (status.ok) return static_cast<int32_t>(total);
        if (!retry_host_call(status)) return total > 0 ? static_cast<int32_t>(total) : -1;
    }
}

// A full disk ends a write with the count it reached, 0 included.
int32_t write_file(FileHandle handle, const void* buffer, uint32_t count) {
    if (count > INT32_MAX) count = INT32_MAX;
    std::span<const uint8_t> bytes(static_cast<const uint8_t*>(buffer), count);
    uint32_t total = 0;
    for (;;) {
        uint32_t done = 0;
        HostStatus status = platform_write(handle, bytes.subspan(total), &done);
        total += done;
        // The full disk is tested before retry_host_call, so the handler is not asked about it.
        if (status.ok || status.disk_full) return static_cast<int32_t>(total);
        if (!retry_host_call(status)) return total > 0 ? static_cast<int32_t>(total) : -1;
    }
}

int32_t close_file(FileHandle handle) {
    return result_of(call_host([&] { return platform_close(handle); }));
}

int32_t flush_file(FileHandle handle) {
    return result_of(call_host([&] { return platform_flush(handle); }));
}

int32_t make_directory(const char* path) {
    return path_operation(path, [](const FilePath& p) { return platform_make_directory(p); });
}

int32_t change_directory(const char* path) {
    FilePath parsed;
    if (!parse_dos_path(path, &parsed)) return -1;
    FilePath now;
    // Preset so that a directory is stored below only when the host has filled in a drive.
    now.drive = NO_DRIVE;
    HostStatus status = call_host([&] { return platform_change_directory(parsed, &now); });
    if (status.ok && now.drive != NO_DRIVE) {
        // The place the host reports is kept, not the parsed text, and later paths such as "C:X"
        // start from it. current_drive is not touched here: changing to "D:\X" does not select D.
        std::memcpy(drive_directory[now.drive], now.text, FILE_PATH_SIZE);
    }
    return result_of(status);
}

void select_drive(uint16_t drive) {
    // Drives count from 1, so 3 selects index 2, drive C. For 0, a number above 26 or an unmapped
    // drive, the current drive stays and the caller is not told.
    if (drive >= 1 && drive <= DRIVE_COUNT && platform_drive_mapped(static_cast<uint8_t>(drive - 1))) {
        current_drive = static_cast<int8_t>(drive - 1);
    }
}

// Without a current drive (the process started outside every drive) the
// current drive's space is that of the process's directory.
int32_t disk_free_space(uint16_t drive, DiskFree* out) {
    // A number such as 300 does not survive the narrowing to int8_t, but the range test that
    // follows returns before `index` is used.
    int8_t index = drive == 0 ? current_drive : static_cast<int8_t>(drive - 1);
    if (drive > DRIVE_COUNT) return -1;
    if (index != NO_DRIVE && !platform_drive_mapped(static_cast<uint8_t>(index))) return -1;
    uint64_t free_bytes = 0;
    uint64_t total_bytes = 0;
    HostStatus status = call_host([&] { return platform_drive_space(index, &free_bytes, &total_bytes); });
    // `out` is written only on success; on -1 the caller's figures are unchanged.
    if (!status.ok) return -1;
    *out = disk_figures(free_bytes, total_bytes);
    return 0;
}

int32_t path_free_space(const char* path, DiskFree* out) {
    FilePath parsed;
    if (!parse_dos_path(path, &parsed)) return -1;
    uint64_t free_bytes = 0;
    uint64_t total_bytes = 0;
    // The host is given the path itself, since a path without a letter has no drive index to ask
    // about.
    HostStatus status = call_host([&] { return platform_path_space(parsed, &free_bytes, &total_bytes); });
    if (!status.ok) return -1;
    *out = disk_figures(free_bytes, total_bytes);
    return 0;
}

int32_t rename_file(const char* from, const char* to) {
    FilePath source;
    FilePath target;
    // Both paths must parse before the host is called, so a `to` that is too long leaves the
    // source file alone.
    if (!parse_dos_path(from, &source) || !parse_dos_path(to, &target)) return -1;
    return result_of(call_host([&] { return platform_rename(source, target); }));
}

int32_t delete_file(const char* path) {
    return path_operation(path, [](const FilePath& p) { return platform_delete(p); });
}
