// SPDX-License-Identifier: GPL-2.0-or-later
// What the file layer needs of the host's file system. The layer hands over
// paths already split by the DOS rules; the host resolves them against its own
// directories, runs the call and says how it went. Implemented in host/.
#pragma once
#include <cstdint>
#include <span>

#include "files/file_services.h"

constexpr uint32_t FILE_PATH_SIZE = 1024;
constexpr int8_t NO_DRIVE = -1;
constexpr uint8_t DRIVE_COUNT = 26;

// A path after the DOS rules: components joined by single '/', trailing
// blanks dropped, no leading or trailing separator.
struct FilePath {
    int8_t drive;   // 0 for A: `text` lies below that drive's root; NO_DRIVE: a host path
    bool absolute;  // host paths only: from the host's root, else from the process's directory
    char text[FILE_PATH_SIZE];
};

// How a host call went. A failure is either a critical error (`critical` holds
// the DOS code), a full disk, or an ordinary failure.
struct HostStatus {
    bool ok;
    bool disk_full;    // no space left: a short count, never a critical error
    int16_t critical;  // DOS critical-error code, or -1
    uint8_t drive;     // the drive concerned, 0 for A
};

bool platform_drive_mapped(uint8_t drive);  // 0 for A
// Where a path lies, names as found on the host: `out` gets the drive that
// holds it and its place below that drive's root, or NO_DRIVE and the host
// path from the root. False for a path on a drive that does not exist.
bool platform_path_place(const FilePath& path, FilePath* out);
int8_t platform_start_drive();  // the drive that holds the process's directory, or NO_DRIVE

HostStatus platform_stat(const FilePath& path);
HostStatus platform_open(const FilePath& path, OpenMode mode, FileHandle* handle);
HostStatus platform_file_length(FileHandle handle, int64_t* length);
// One host call each; `done` tells how much of the span it moved.
HostStatus platform_read(FileHandle handle, std::span<uint8_t> buffer, uint32_t* done);
HostStatus platform_write(FileHandle handle, std::span<const uint8_t> buffer, uint32_t* done);
HostStatus platform_close(FileHandle handle);
HostStatus platform_flush(FileHandle handle);
HostStatus platform_make_directory(const FilePath& path);
// `now` receives where the directory lies: its drive (or NO_DRIVE) and its
// place below that drive's root.
HostStatus platform_change_directory(const FilePath& path, FilePath* now);
HostStatus platform_rename(const FilePath& from, const FilePath& to);
HostStatus platform_delete(const FilePath& path);
// Free and total bytes of a drive's volume (NO_DRIVE: the process's directory).
HostStatus platform_drive_space(int8_t drive, uint64_t* free_bytes, uint64_t* total_bytes);
HostStatus platform_path_space(const FilePath& path, uint64_t* free_bytes, uint64_t* total_bytes);
