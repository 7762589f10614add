// SPDX-License-Identifier: GPL-2.0-or-later
// The file layer's calls on open handles.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "files/platform_files.h"
#include "host/files/call.h"
#include "host/files/directory_sync.h"
#include "host/files/handles.h"
#include "host/files/image_calls.h"
#include "host/files/operation_log.h"
#include "host/files/written_sums.h"

namespace {

constexpr int8_t DRIVE_C = 2;

HostStatus bad_handle() { return host_failure(EBADF, ACCESS_OTHER, DRIVE_C); }

}  // namespace

HostStatus platform_file_length(FileHandle handle, int64_t* length) {
    OpenFile* file = find_handle(handle);
    if (file == nullptr) return bad_handle();
    if (file->image_stream >= 0) return image_file_length(*file, length);
    // Every host file the layer opens is a regular one: its end is its size.
    return run(FAULT_SEEK, ACCESS_OTHER, file->path, file->drive, [&] {
        struct stat info;
        if (fstat(file->fd, &info) != 0) return -1;
        *length = info.st_size;
        return 0;
    });
}

HostStatus platform_read(FileHandle handle, std::span<uint8_t> buffer, uint32_t* done) {
    *done = 0;
    OpenFile* file = find_handle(handle);
    if (file == nullptr) return bad_handle();
    if (file->image_stream >= 0) return image_read(*file, buffer, done);
    return run(FAULT_READ, ACCESS_READ, file->path, file->drive, [&] {
        while (*done < buffer.size()) {
            ssize_t got = read(file->fd, buffer.data() + *done, buffer.size() - *done);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) return -1;
            if (got == 0) break;
            *done += static_cast<uint32_t>(got);
        }
        return 0;
    });
}

// Straight to the descriptor: nothing is held back. A space rule's budget
// cuts the write short; once it is spent the disk is full.
HostStatus platform_write(FileHandle handle, std::span<const uint8_t> buffer, uint32_t* done) {
    *done = 0;
    OpenFile* file = find_handle(handle);
    if (file == nullptr) return bad_handle();
    return run(FAULT_WRITE, ACCESS_WRITE, file->path, file->drive, [&] {
        const off_t at = operation_log_on() ? lseek(file->fd, 0, SEEK_CUR) : 0;
        uint64_t allowed = buffer.size();
        if (take_planned_space(file->path, buffer.size(), &allowed) && allowed == 0 && !buffer.empty()) {
            errno = ENOSPC;
            return -1;
        }
        while (*done < allowed) {
            ssize_t put = write(file->fd, buffer.data() + *done, allowed - *done);
            if (put < 0 && errno == EINTR) continue;
            if (put < 0) break;
            *done += static_cast<uint32_t>(put);
        }
        const int error = *done < allowed ? errno : 0;
        if (*done > 0) log_operation(LOGGED_WRITE, file->path, "", static_cast<uint64_t>(at), buffer.first(*done));
        written_sum_add(handle, buffer.first(*done));
        errno = error;
        return error != 0 ? -1 : 0;
    });
}

// The descriptor goes whatever close answers, as it does on Linux.
HostStatus platform_close(FileHandle handle) {
    OpenFile* file = find_handle(handle);
    if (file == nullptr) return bad_handle();
    OpenFile closing = *file;
    release_handle(handle);
    int planned = planned_failure(FAULT_CLOSE, closing.path);
    written_sum_end(handle, closing.fd, planned == 0);
    int result = close(closing.fd);
    if (planned != 0) return host_failure(planned, ACCESS_OTHER, closing.drive);
    if (result < 0) return host_failure(errno, ACCESS_OTHER, closing.drive);
    return host_ok();
}

HostStatus platform_flush(FileHandle handle) {
    OpenFile* file = find_handle(handle);
    if (file == nullptr) return bad_handle();
    HostStatus status = run(FAULT_FLUSH, ACCESS_WRITE, file->path, file->drive, [&] {
        const int synced = fsync(file->fd);
        if (synced == 0) log_operation(LOGGED_FSYNC, file->path);
        return synced;
    });
    if (!status.ok || !file->name_unsynced) return status;
    if (file->temporary) {
        defer_name_sync(file->path, file->drive);
        file->name_unsynced = false;
        return status;
    }
    status = sync_directory_of(file->path, file->drive);
    if (status.ok) file->name_unsynced = false;
    return status;
}
