// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/files/directory_sync.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "host/files/beneath.h"
#include "host/files/call.h"
#include "host/files/operation_log.h"

namespace {

// Flushes directories to disk so that names made in them last, either at once or later through a
// shared waiting list. Every sync runs through `run`, which asks the fault plan first and turns
// errno into a status. defer_name_sync adds a file to the list, drop_deferred_name takes it off,
// and sync_deferred_names works off what is left.
struct DeferredName {
    std::string file;
    int8_t drive;
};
std::vector<DeferredName> deferred;

// Takes over `fd` and closes it whatever happens. The errno of fsync is kept aside because close
// may overwrite it before the caller reads it.
int sync_open_directory(int fd, const std::string& path) {
    const int result = fsync(fd);
    const int error = errno;
    close(fd);
    if (result == 0) log_operation(LOGGED_DIRSYNC, path);
    if (result < 0 && error == EINVAL) return 0;
    errno = error;
    return result;
}

}  // namespace

std::string directory_of(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
}

HostStatus sync_directory_at(int directory, const std::string& path, int8_t drive) {
    return run(FAULT_FLUSH, ACCESS_WRITE, path, drive, [&] {
        // fsync does not work on an O_PATH descriptor, so the directory is opened again for
        // reading through it.
        const int fd = openat(directory, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        return fd < 0 ? -1 : sync_open_directory(fd, path);
    });
}

HostStatus sync_directory_of(const std::string& file, int8_t drive) {
    return sync_directory(directory_of(file), drive);
}

HostStatus sync_directory(const std::string& path, int8_t drive) {
    return run(FAULT_FLUSH, ACCESS_WRITE, path, drive, [&] {
        Confined where;
        if (!confine(path, drive, true, &where)) return -1;
        const int fd = open_confined(where, O_RDONLY | O_DIRECTORY, 0);
        return fd < 0 ? -1 : sync_open_directory(fd, path);
    });
}

void defer_name_sync(const std::string& file, int8_t drive) { deferred.push_back({file, drive}); }

void drop_deferred_name(const std::string& file) {
    std::erase_if(deferred, [&](const DeferredName& d) { return d.file == file; });
}

HostStatus sync_deferred_names() {
    while (!deferred.empty()) {
        const DeferredName next = deferred.back();
        // Taken off before the sync, newest first: a name whose sync fails is not tried again, and
        // those behind it stay on the list.
        deferred.pop_back();
        const HostStatus status = sync_directory_of(next.file, next.drive);
        if (!status.ok) return status;
    }
    return host_ok();
}

void forget_deferred_names() { deferred.clear(); }
