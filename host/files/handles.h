// SPDX-License-Identifier: GPL-2.0-or-later
// The table behind file handles: the host descriptor and the path each was
// opened with.
#pragma once
#include <cstdint>
#include <string>

#include "files/file_services.h"

struct OpenFile {
    int fd;  // -1 when the slot is free
    std::string path;
    int8_t drive;
    int32_t image_stream = -1;   // a file of the data disk's image: its stream; -1 for a host file
    bool name_unsynced = false;  // made by this open: its directory is synced at the first flush
    bool temporary = false;      // made as a new file only: its directory's sync waits for its rename
};

// The handle of a new slot, or -1 when the table is full.
FileHandle add_handle(int fd, const std::string& path, int8_t drive);
OpenFile* find_handle(FileHandle handle);  // nullptr for a handle that is not open
void release_handle(FileHandle handle);
void close_all_handles();
