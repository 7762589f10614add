// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/files/handles.h"

#include <unistd.h>

#include <array>

#include "host/disk_image/mounted_image.h"

namespace {

constexpr size_t HANDLE_COUNT = 64;
std::array<OpenFile, HANDLE_COUNT> table = [] {
    std::array<OpenFile, HANDLE_COUNT> slots;
    for (OpenFile& slot : slots) slot.fd = -1;
    return slots;
}();

}  // namespace

FileHandle add_handle(int fd, const std::string& path, int8_t drive) {
    for (size_t i = 0; i < HANDLE_COUNT; ++i) {
        if (table[i].fd >= 0) continue;
        table[i] = OpenFile{fd, path, drive};
        return static_cast<FileHandle>(i + 1);
    }
    return -1;
}

OpenFile* find_handle(FileHandle handle) {
    if (handle < 1 || static_cast<size_t>(handle) > HANDLE_COUNT) return nullptr;
    OpenFile* slot = &table[static_cast<size_t>(handle) - 1];
    return slot->fd >= 0 ? slot : nullptr;
}

void release_handle(FileHandle handle) {
    OpenFile* slot = find_handle(handle);
    if (slot == nullptr) return;
    slot->fd = -1;
    slot->path.clear();
    close_image_stream(slot->image_stream);
    slot->image_stream = -1;
}

void close_all_handles() {
    for (OpenFile& slot : table) {
        if (slot.fd >= 0) close(slot.fd);
        slot.fd = -1;
        slot.path.clear();
        slot.image_stream = -1;
    }
    close_all_image_streams();
}
