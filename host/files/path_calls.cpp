// SPDX-License-Identifier: GPL-2.0-or-later
// The file layer's calls on paths: every path resolved without regard to
// case before the call.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>

#include "files/platform_files.h"
#include "host/disk_image/mounted_image.h"
#include "host/files/call.h"
#include "host/files/drives.h"
#include "host/files/handles.h"
#include "host/files/image_calls.h"
#include "host/files/paths.h"

namespace {

HostStatus missing() { return host_failure(ENOENT, ACCESS_OTHER, NO_DRIVE); }

std::string parent_of(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
}

// statvfs with the plan's budgets in place of the free bytes.
HostStatus volume_space(const std::string& path, const std::string& directory, int8_t drive, uint64_t* free_bytes,
                        uint64_t* total_bytes) {
    struct statvfs volume;
    HostStatus status = run(FAULT_STATFS, ACCESS_OTHER, path, drive,
                            [&] { return statvfs(path.c_str(), &volume); });
    if (!status.ok) return status;
    *free_bytes = static_cast<uint64_t>(volume.f_bavail) * volume.f_frsize;
    *total_bytes = static_cast<uint64_t>(volume.f_blocks) * volume.f_frsize;
    planned_free_space(directory, free_bytes);
    if (*total_bytes < *free_bytes) *total_bytes = *free_bytes;
    return status;
}

}  // namespace

HostStatus platform_stat(const FilePath& path) {
    HostPath host;
    if (!resolve_path(path, &host)) return missing();
    if (host.in_image) return image_stat(host);
    struct stat info;
    return run(FAULT_STAT, ACCESS_OTHER, host.path, host.drive, [&] { return stat(host.path.c_str(), &info); });
}

// Reading opens read-only, so that sources on read-only media install; a
// directory is no file to open.
HostStatus platform_open(const FilePath& path, OpenMode mode, FileHandle* handle) {
    HostPath host;
    if (!resolve_path(path, &host)) return missing();
    if (host.in_image) return image_open(host, mode, handle);
    bool create = mode == OPEN_CREATE;
    int fd = -1;
    HostStatus status = run(create ? FAULT_CREATE : FAULT_OPEN, create ? ACCESS_WRITE : ACCESS_OTHER, host.path,
                            host.drive, [&] {
                                int flags = create ? O_RDWR | O_CREAT | O_TRUNC : O_RDONLY;
                                fd = open(host.path.c_str(), flags | O_CLOEXEC, 0666);
                                return fd;
                            });
    if (!status.ok) return status;
    struct stat info;
    if (fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
        close(fd);
        return host_failure(EISDIR, ACCESS_OTHER, host.drive);
    }
    *handle = add_handle(fd, host.path, host.drive);
    if (*handle < 0) {
        close(fd);
        return host_failure(EMFILE, ACCESS_OTHER, host.drive);
    }
    return status;
}

HostStatus platform_make_directory(const FilePath& path) {
    HostPath host;
    if (!resolve_path(path, &host)) return missing();
    if (host.in_image) return image_refuse_write(FAULT_MKDIR, ACCESS_WRITE, host);
    return run(FAULT_MKDIR, ACCESS_WRITE, host.path, host.drive, [&] { return mkdir(host.path.c_str(), 0777); });
}

HostStatus platform_change_directory(const FilePath& path, FilePath* now) {
    HostPath host;
    if (!resolve_path(path, &host)) return missing();
    if (host.in_image) return image_change_directory(host, now);
    HostStatus status = run(FAULT_CHDIR, ACCESS_OTHER, host.path, host.drive,
                            [&] { return chdir(host.path.c_str()); });
    if (!status.ok) return status;
    leave_image_directory();
    std::string place = place_on_drive(host.path, host.drive);
    now->drive = host.drive;
    now->absolute = true;
    if (place.size() >= FILE_PATH_SIZE) {
        now->drive = NO_DRIVE;
        return status;
    }
    place.copy(now->text, place.size());
    now->text[place.size()] = '\0';
    return status;
}

// The fault plan sees the source path; the target is replaced.
HostStatus platform_rename(const FilePath& from, const FilePath& to) {
    HostPath source;
    HostPath target;
    if (!resolve_path(from, &source) || !resolve_path(to, &target)) return missing();
    if (source.in_image || target.in_image) return image_refuse_write(FAULT_RENAME, ACCESS_WRITE, source);
    return run(FAULT_RENAME, ACCESS_WRITE, source.path, source.drive,
               [&] { return rename(source.path.c_str(), target.path.c_str()); });
}

HostStatus platform_delete(const FilePath& path) {
    HostPath host;
    if (!resolve_path(path, &host)) return missing();
    if (host.in_image) return image_refuse_write(FAULT_REMOVE, ACCESS_OTHER, host);
    return run(FAULT_REMOVE, ACCESS_OTHER, host.path, host.drive, [&] { return unlink(host.path.c_str()); });
}

HostStatus platform_drive_space(int8_t drive, uint64_t* free_bytes, uint64_t* total_bytes) {
    if (drive == NO_DRIVE) {
        std::string here = absolute_host_path("");
        return volume_space(here, here, drive_holding(here), free_bytes, total_bytes);
    }
    const std::string* root = drive_root(drive);
    if (root == nullptr) return missing();
    return volume_space(*root, *root, drive, free_bytes, total_bytes);
}

HostStatus platform_path_space(const FilePath& path, uint64_t* free_bytes, uint64_t* total_bytes) {
    HostPath host;
    if (!resolve_path(path, &host)) return missing();
    struct stat info;
    bool directory = stat(host.path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
    return volume_space(host.path, directory ? host.path : parent_of(host.path), host.drive, free_bytes,
                        total_bytes);
}
