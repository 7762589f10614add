// SPDX-License-Identifier: GPL-2.0-or-later
// The file layer's calls on paths: every path resolved without regard to
// case before the call.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <functional>

#include "files/platform_files.h"
#include "host/disk_image/mounted_image.h"
#include "host/files/absolute_path.h"
#include "host/files/beneath.h"
#include "host/files/program_name.h"
#include "host/files/call.h"
#include "host/files/directory_sync.h"
#include "host/files/drives.h"
#include "host/files/handles.h"
#include "host/files/image_calls.h"
#include "host/files/operation_log.h"
#include "host/files/paths.h"
#include "host/files/written_sums.h"
#include "host/files/formatted.h"
#include "host/files/translation.h"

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

namespace {

const char* kind_of(mode_t mode) {
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode)) return tr("a character device");
    if (S_ISBLK(mode)) return tr("a block device");
    if (S_ISSOCK(mode)) return tr("a socket");
    return tr("no regular file");
}

// A call that met a link leading out of its root says so.
HostStatus confined_call(FaultOp op, HostAccess access, const HostPath& host, const Confined& where,
                         const std::function<int()>& call) {
    errno = 0;
    const HostStatus status = run(op, access, host.path, host.drive, call);
    if (!status.ok && errno == EXDEV && where.root_fd >= 0) say_leads_outside(host.path, where);
    return status;
}

// Calls on a name in its directory, that directory opened beneath the root.
// With `sync`, the directory is synced once the call has changed it: the
// change is done only when it is durable.
template <typename Call>
HostStatus in_parent(FaultOp op, HostAccess access, const HostPath& host, bool sync, Call call) {
    Confined where;
    if (!confine(host.path, host.drive, true, &where)) return host_failure(errno, access, host.drive);
    int parent = -1;
    HostStatus status = confined_call(op, access, host, where, [&] {
        std::string name;
        parent = parent_confined(where, &name);
        if (parent < 0) return -1;
        return call(parent, name.c_str());
    });
    if (status.ok && sync) status = sync_directory_at(parent, directory_of(host.path), host.drive);
    if (parent >= 0) close(parent);
    return status;
}

}  // namespace

HostStatus platform_stat(const FilePath& path) {
    HostPath host;
    if (!resolve_path(path, &host)) return missing();
    if (host.in_image) return image_stat(host);
    struct stat info;
    // A link that leads nowhere is still a name in its directory: whatever
    // is done there next meets it, and does not take the place for empty.
    // A name its walk has just found missing, or found and no link, is not
    // asked for again.
    return run(FAULT_STAT, ACCESS_OTHER, host.path, host.drive, [&] {
        if (host.last_absent) {
            errno = ENOENT;
            return -1;
        }
        if (host.last_mode != 0 && !S_ISLNK(host.last_mode)) return 0;
        if (stat(host.path.c_str(), &info) == 0) return 0;
        const int error = errno;
        if (error == ENOENT && lstat(host.path.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) return 0;
        errno = error;
        return -1;
    });
}

// Reading opens read-only, so that sources on read-only media install. Only
// a regular file is opened: nothing blocks on a FIFO or reads a device, and a
// file is emptied only once it is known to be one.
HostStatus platform_open(const FilePath& path, OpenMode mode, FileHandle* handle) {
    HostPath host;
    if (!resolve_path(path, &host)) return missing();
    if (host.in_image) return image_open(host, mode, handle);
    const bool create = mode != OPEN_EXISTING;
    if (create) {
        if (HostStatus waiting = sync_deferred_names(); !waiting.ok) return waiting;
    }
    Confined where;
    if (!confine(host.path, host.drive, create, &where)) return host_failure(errno, ACCESS_OTHER, host.drive);
    int fd = -1;
    bool made = false;
    HostStatus status =
        confined_call(create ? FAULT_CREATE : FAULT_OPEN, create ? ACCESS_WRITE : ACCESS_OTHER, host, where, [&] {
            const int flags = O_NONBLOCK | O_NOCTTY;
            if (!create) return fd = open_confined(where, flags | O_RDONLY, 0);
            // A name made here is synced into its directory at the flush.
            fd = open_confined(where, flags | O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, 0666);
            made = fd >= 0;
            if (fd >= 0 || errno != EEXIST || mode == OPEN_CREATE_NEW) return fd;
            return fd = open_confined(where, flags | O_RDWR | O_CREAT, 0666);
        });
    // Only a name made changes the directory; the listing of one that may have
    // changed in some other way is read again.
    if (made) listing_gained(directory_of(host.path), host.path.substr(host.path.rfind('/') + 1));
    else if (create && !status.ok) forget_listing(directory_of(host.path));
    if (!status.ok) {
        // A socket cannot be opened at all (ENXIO, which would read as a
        // drive that is not ready): say what is there instead.
        const int error = errno;
        const int there = open_confined(where, O_PATH | O_NOFOLLOW, 0);
        struct stat info;
        const bool special = there >= 0 && fstat(there, &info) == 0 && !S_ISREG(info.st_mode) &&
                             !S_ISDIR(info.st_mode) && !S_ISLNK(info.st_mode);
        if (there >= 0) close(there);
        if (!special || error == 0) return status;
        std::fprintf(stderr,
                     create ? tr("%s: %s is %s, not a regular file: it is not written\n")
                            : tr("%s: %s is %s, not a regular file: it is not read\n"),
                     program_name(), host.path.c_str(), kind_of(info.st_mode));
        return host_failure(EINVAL, ACCESS_OTHER, host.drive);
    }
    struct stat info;
    if (fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
        close(fd);
        return host_failure(EISDIR, ACCESS_OTHER, host.drive);
    }
    if (!S_ISREG(info.st_mode)) {
        close(fd);
        std::fprintf(stderr,
                     create ? tr("%s: %s is %s, not a regular file: it is not written\n")
                            : tr("%s: %s is %s, not a regular file: it is not read\n"),
                     program_name(), host.path.c_str(), kind_of(info.st_mode));
        return host_failure(EINVAL, ACCESS_OTHER, host.drive);
    }
    if (mode == OPEN_CREATE && info.st_size != 0 && ftruncate(fd, 0) != 0) {
        const int error = errno;
        close(fd);
        return host_failure(error, ACCESS_WRITE, host.drive);
    }
    if (made) log_operation(LOGGED_CREATE, host.path);
    if (!made && mode == OPEN_CREATE && info.st_size != 0) log_operation(LOGGED_TRUNCATE, host.path, "", 0);
    // The open asked for no status flag but O_NONBLOCK, which a regular file is read without.
    fcntl(fd, F_SETFL, 0);
    *handle = add_handle(fd, host.path, host.drive);
    if (*handle < 0) {
        close(fd);
        return host_failure(EMFILE, ACCESS_OTHER, host.drive);
    }
    find_handle(*handle)->name_unsynced = made;
    find_handle(*handle)->temporary = made && mode == OPEN_CREATE_NEW;
    if (create) written_sum_begin(*handle, info.st_dev, info.st_ino);
    return status;
}

HostStatus platform_make_directory(const FilePath& path) {
    HostPath host;
    if (!resolve_path(path, &host)) return missing();
    if (host.in_image) return image_refuse_write(FAULT_MKDIR, ACCESS_WRITE, host);
    forget_listing(directory_of(host.path));
    if (HostStatus waiting = sync_deferred_names(); !waiting.ok) return waiting;
    return in_parent(FAULT_MKDIR, ACCESS_WRITE, host, true, [&](int parent, const char* name) {
        const int made = mkdirat(parent, name, 0777);
        if (made == 0) log_operation(LOGGED_MKDIR, host.path);
        return made;
    });
}

HostStatus platform_change_directory(const FilePath& path, FilePath* now) {
    HostPath host;
    if (!resolve_path(path, &host)) return missing();
    if (host.in_image) return image_change_directory(host, now);
    HostStatus status = run(FAULT_CHDIR, ACCESS_OTHER, host.path, host.drive,
                            [&] { return chdir(host.path.c_str()); });
    forget_process_directory();
    if (!status.ok) return status;
    leave_image_directory();
    keep_place_of(host.path, host.drive, now);
    return status;
}

// The fault plan sees the source path; the target is replaced. Both stay
// beneath their roots. The target's directory is synced before the new name
// is relied on (and the source's, when it is another).
HostStatus platform_rename(const FilePath& from, const FilePath& to) {
    HostPath source;
    HostPath target;
    if (!resolve_path(from, &source) || !resolve_path(to, &target)) return missing();
    if (source.in_image || target.in_image) return image_refuse_write(FAULT_RENAME, ACCESS_WRITE, source);
    // The syncs after the rename make the source's name, and its new one, durable.
    drop_deferred_name(source.path);
    if (HostStatus waiting = sync_deferred_names(); !waiting.ok) return waiting;
    Confined into;
    if (!confine(target.path, target.drive, true, &into)) return host_failure(errno, ACCESS_WRITE, target.drive);
    std::string target_name;
    const int target_parent = parent_confined(into, &target_name);
    if (target_parent < 0) {
        const int error = errno;
        if (error == EXDEV) say_leads_outside(target.path, into);
        return host_failure(error, ACCESS_WRITE, target.drive);
    }
    const std::string target_directory = directory_of(target.path);
    const bool elsewhere = directory_of(source.path) != target_directory;
    check_listing(target_directory);
    bool moved_file = false;
    HostStatus status =
        in_parent(FAULT_RENAME, ACCESS_WRITE, source, elsewhere, [&](int parent, const char* name) {
            const int moved = renameat(parent, name, target_parent, target_name.c_str());
            if (moved != 0) return moved;
            log_operation(LOGGED_RENAME, source.path, target.path);
            struct stat info;
            if (fstatat(target_parent, target_name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
                moved_file = S_ISREG(info.st_mode);
                written_sum_renamed(info);
            }
            return moved;
        });
    // A directory or a link that moved may be a step of paths walked before.
    if (moved_file)
        listing_renamed_file(directory_of(source.path), target_directory,
                             target.path.substr(target.path.rfind('/') + 1));
    else forget_listings();
    if (status.ok) status = sync_directory_at(target_parent, target_directory, target.drive);
    close(target_parent);
    return status;
}

// A link is removed itself, never what it leads to.
HostStatus platform_delete(const FilePath& path) {
    HostPath host;
    if (!resolve_path(path, &host)) return missing();
    if (host.in_image) return image_refuse_write(FAULT_REMOVE, ACCESS_OTHER, host);
    forget_listings();
    if (HostStatus waiting = sync_deferred_names(); !waiting.ok) return waiting;
    return in_parent(FAULT_REMOVE, ACCESS_OTHER, host, false, [&](int parent, const char* name) {
        const int removed = unlinkat(parent, name, 0);
        if (removed == 0) log_operation(LOGGED_REMOVE, host.path);
        return removed;
    });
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
