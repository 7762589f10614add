// The file layer's calls on the host: every path resolved without regard to
// case, every call first put to the fault plan.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>

#include "files/platform_files.h"
#include "host/host_drives.h"
#include "host/host_faults.h"
#include "host/host_file_errors.h"
#include "host/host_handles.h"
#include "host/host_paths.h"

namespace {

// Reported for a handle that is not open, since such a handle has no drive of its own to name.
constexpr int8_t DRIVE_C = 2;

// The answer for a path that does not resolve. It is given before run is reached, so the fault
// plan is not asked.
HostStatus missing() { return host_failure(ENOENT, ACCESS_OTHER, NO_DRIVE); }

// Runs `call` unless the plan fails it first; the status of whichever decided.
template <typename Call>
HostStatus run(FaultOp op, HostAccess access, const std::string& path, int8_t drive, Call call) {
    // A nonzero answer is used as an errno value, and the real call is then skipped, leaving the
    // disk untouched.
    int planned = planned_failure(op, path);
    if (planned != 0) return host_failure(planned, access, drive);
    // The callable must return a negative value with errno set on failure; errno is read at once,
    // before another call can change it.
    if (call() < 0) return host_failure(errno, access, drive);
    return host_ok();
}

HostStatus bad_handle() { return host_failure(EBADF, ACCESS_OTHER, DRIVE_C); }

// Gives /a for /a/b. A lone leading slash or no slash at all gives the root, so the result is not
// empty for /a.
std::string parent_of(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
}

// statvfs with the plan's budgets in place of the free bytes.
HostStatus volume_space(const std::string& path, const std::string& directory, int8_t drive,
                        uint64_t* free_bytes, uint64_t* total_bytes) {
    struct statvfs volume;
    // The path is what statvfs and the failure rules see, while the directory is used further down
    // to look up the budget.
    HostStatus status = run(FAULT_STATFS, ACCESS_OTHER, path, drive,
                            [&] { return statvfs(path.c_str(), &volume); });
    if (!status.ok) return status;
    *free_bytes = static_cast<uint64_t>(volume.f_bavail) * volume.f_frsize;
    *total_bytes = static_cast<uint64_t>(volume.f_blocks) * volume.f_frsize;
    planned_free_space(directory, free_bytes);
    // A planned budget may exceed the real volume; raising the total keeps free space from being
    // larger than the whole.
    if (*total_bytes < *free_bytes) *total_bytes = *free_bytes;
    return status;
}

}  // namespace

HostStatus platform_stat(const FilePath& path) {
    HostPath host;
    if (!resolve_path(path, &host)) return missing();
    struct stat info;
    // The details in info are dropped: only success or failure is reported, so a directory passes
    // as well as a file.
    return run(FAULT_STAT, ACCESS_OTHER, host.path, host.drive,
               [&] { return stat(host.path.c_str(), &info); });
}

// Reading opens read-only, so that sources on read-only media install; a
// directory is no file to open.
HostStatus platform_open(const FilePath& path, OpenMode mode, FileHandle* handle) {
    HostPath host;
    if (!resolve_path(path, &host)) return missing();
    bool create = mode == OPEN_CREATE;
    int fd = -1;
    HostStatus status = run(create ? FAULT_CREATE : FAULT_OPEN, create ? ACCESS_WRITE : ACCESS_OTHER,
                            host.path, host.drive, [&] {
                                // Creating empties a file that already exists. O_CLOEXEC keeps the
                                // descriptor from passing to programs the process executes.
                                int flags = create ? O_RDWR | O_CREAT | O_TRUNC : O_RDONLY;
                                fd = open(host.path.c_str(), flags | O_CLOEXEC, 0666);
                                return fd;
                            });
    if (!status.ok) return status;
    struct stat info;
    // Linux lets a directory be opened read-only, so the type has to be checked afterwards. The
    // descriptor is not in the handle table yet and must be closed here.
    if (fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
        close(fd);
        return host_failure(EISDIR, ACCESS_OTHER, host.drive);
    }
    *handle = add_handle(fd, host.path, host.drive);
    // A negative handle means the table did not take the descriptor, so it still belongs to this
    // function.
    if (*handle < 0) {
        close(fd);
        return host_failure(EMFILE, ACCESS_OTHER, host.drive);
    }
    return status;
}

// Finds the length by seeking to the end and back, so a read that follows goes on from the same
// place: at position 100 of a 5000-byte file it gives 5000 and returns to 100.
HostStatus platform_file_length(FileHandle handle, int64_t* length) {
    OpenFile* file = find_handle(handle);
    if (file == nullptr) return bad_handle();
    return run(FAULT_SEEK, ACCESS_OTHER, file->path, file->drive, [&] {
        off_t here = lseek(file->fd, 0, SEEK_CUR);
        if (here < 0) return -1;
        off_t end = lseek(file->fd, 0, SEEK_END);
        if (end < 0 || lseek(file->fd, here, SEEK_SET) < 0) return -1;
        *length = end;
        return 0;
    });
}

HostStatus platform_read(FileHandle handle, std::span<uint8_t> buffer, uint32_t* done) {
    *done = 0;
    OpenFile* file = find_handle(handle);
    if (file == nullptr) return bad_handle();
    return run(FAULT_READ, ACCESS_READ, file->path, file->drive, [&] {
        // One read may deliver less than asked, so the loop goes on until the buffer is full or
        // the file ends. With 1000 bytes left and a 4096-byte buffer the call succeeds with *done
        // at 1000; callers must check the count.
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
        // Without a space rule the whole buffer is allowed. If a rule allows 200 of 512 bytes, 200
        // are written and the call still succeeds, with *done at 200. An empty buffer is no error,
        // hence the extra test for one.
        uint64_t allowed = buffer.size();
        if (take_planned_space(file->path, buffer.size(), &allowed) && allowed == 0 && !buffer.empty()) {
            errno = ENOSPC;
            return -1;
        }
        while (*done < allowed) {
            ssize_t put = write(file->fd, buffer.data() + *done, allowed - *done);
            // A signal that interrupts the call before any byte moves is no failure, so the write
            // is tried again.
            if (put < 0 && errno == EINTR) continue;
            if (put < 0) return -1;
            *done += static_cast<uint32_t>(put);
        }
        return 0;
    });
}

// The descriptor goes whatever close answers, as it does on Linux.
HostStatus platform_close(FileHandle handle) {
    OpenFile* file = find_handle(handle);
    if (file == nullptr) return bad_handle();
    // Copied because the path, drive and descriptor are still needed after the handle is released.
    OpenFile closing = *file;
    release_handle(handle);
    int planned = planned_failure(FAULT_CLOSE, closing.path);
    // Closed even when a failure is planned: the plan changes only the reported status and must
    // not leak the descriptor.
    int result = close(closing.fd);
    if (planned != 0) return host_failure(planned, ACCESS_OTHER, closing.drive);
    if (result < 0) return host_failure(errno, ACCESS_OTHER, closing.drive);
    return host_ok();
}

HostStatus platform_flush(FileHandle handle) {
    OpenFile* file = find_handle(handle);
    if (file == nullptr) return bad_handle();
    return run(FAULT_FLUSH, ACCESS_WRITE, file->path, file->drive, [&] { return fsync(file->fd); });
}

HostStatus platform_make_directory(const FilePath& path) {
    HostPath host;
    if (!resolve_path(path, &host)) return missing();
    // Makes one level only; a missing parent or an existing directory is a failure.
    return run(FAULT_MKDIR, ACCESS_WRITE, host.path, host.drive,
               [&] { return mkdir(host.path.c_str(), 0777); });
}

HostStatus platform_change_directory(const FilePath& path, FilePath* now) {
    HostPath host;
    if (!resolve_path(path, &host)) return missing();
    HostStatus status = run(FAULT_CHDIR, ACCESS_OTHER, host.path, host.drive,
                            [&] { return chdir(host.path.c_str()); });
    if (!status.ok) return status;
    std::string place = place_on_drive(host.path, host.drive);
    now->drive = host.drive;
    now->absolute = true;
    // The directory has already changed by now, so a name too long for the buffer is still a
    // success; NO_DRIVE tells the caller that the text was not filled in. The >= leaves room for
    // the closing zero.
    if (place.size() >= FILE_PATH_SIZE) {
        now->drive = NO_DRIVE;
        return status;
    }
    place.copy(now->text, place.size());
    now->text[place.size()] = '\0';
    return status;
}

HostStatus platform_rename(const FilePath& from, const FilePath& to) {
    HostPath source;
    HostPath target;
    if (!resolve_path(from, &source) || !resolve_path(to, &target)) return missing();
    // Only the source is put to the fault plan and named in a failure. An existing target file is
    // replaced, and a move to another file system fails rather than copying.
    return run(FAULT_RENAME, ACCESS_WRITE, source.path, source.drive,
               [&] { return rename(source.path.c_str(), target.path.c_str()); });
}

HostStatus platform_delete(const FilePath& path) {
    HostPath host;
    if (!resolve_path(path, &host)) return missing();
    // unlink removes files, not directories.
    return run(FAULT_REMOVE, ACCESS_OTHER, host.path, host.drive,
               [&] { return unlink(host.path.c_str()); });
}

HostStatus platform_drive_space(int8_t drive, uint64_t* free_bytes, uint64_t* total_bytes) {
    // No drive means the current directory, whose drive is worked out from its path.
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
    // A plain stat outside the fault plan, used just to choose the budget's directory: the path
    // itself if it is one, else its parent. A path that does not exist then fails in statvfs.
    bool directory = stat(host.path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
    return volume_space(host.path, directory ? host.path : parent_of(host.path), host.drive,
                        free_bytes, total_bytes);
}
