// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/files/image_calls.h"

#include <unistd.h>

#include <cerrno>

#include "host/disk_image/mounted_image.h"
#include "host/files/call.h"

namespace {

const ImageNode* node_of(const HostPath& host) {
    const ImageVolume* volume = mounted_volume();
    if (volume == nullptr || !host.exists || host.image_node >= volume->nodes.size()) return nullptr;
    return &volume->nodes[host.image_node];
}

}  // namespace

HostStatus image_stat(const HostPath& host) {
    return run(FAULT_STAT, ACCESS_OTHER, host.path, host.drive, [&] {
        if (node_of(host) != nullptr) return 0;
        errno = ENOENT;
        return -1;
    });
}

HostStatus image_open(const HostPath& host, OpenMode mode, FileHandle* handle) {
    if (mode != OPEN_EXISTING) return image_refuse_write(FAULT_CREATE, ACCESS_WRITE, host);
    int32_t stream = -1;
    HostStatus status = run(FAULT_OPEN, ACCESS_OTHER, host.path, host.drive, [&] {
        const ImageNode* node = node_of(host);
        if (node == nullptr) {
            errno = ENOENT;
            return -1;
        }
        if (node->directory) return 0;
        stream = open_image_stream(host.image_node);
        return stream;
    });
    if (!status.ok) return status;
    if (stream < 0) return host_failure(EISDIR, ACCESS_OTHER, host.drive);
    // The slot holds a descriptor of the image, so that it counts as open as a host file's does.
    const int fd = dup(mounted_image_fd());
    *handle = fd >= 0 ? add_handle(fd, host.path, host.drive) : -1;
    if (*handle < 0) {
        if (fd >= 0) close(fd);
        close_image_stream(stream);
        return host_failure(EMFILE, ACCESS_OTHER, host.drive);
    }
    find_handle(*handle)->image_stream = stream;
    return status;
}

HostStatus image_refuse_write(FaultOp op, HostAccess access, const HostPath& host) {
    return run(op, access, host.path, host.drive, [] {
        errno = EROFS;
        return -1;
    });
}

HostStatus image_change_directory(const HostPath& host, FilePath* now) {
    HostStatus status = run(FAULT_CHDIR, ACCESS_OTHER, host.path, host.drive, [&] {
        const ImageNode* node = node_of(host);
        if (node != nullptr && node->directory) return 0;
        errno = node == nullptr ? ENOENT : ENOTDIR;
        return -1;
    });
    if (!status.ok) return status;
    set_image_current_directory(host.path);
    keep_place_of(host.path, host.drive, now);
    return status;
}

HostStatus image_file_length(const OpenFile& file, int64_t* length) {
    return run(FAULT_SEEK, ACCESS_OTHER, file.path, file.drive, [&] {
        const ImageStream* stream = image_stream(file.image_stream);
        if (stream == nullptr) {
            errno = EBADF;
            return -1;
        }
        *length = static_cast<int64_t>(stream->volume->nodes[stream->node].size);
        return 0;
    });
}

HostStatus image_read(const OpenFile& file, std::span<uint8_t> buffer, uint32_t* done) {
    *done = 0;
    return run(FAULT_READ, ACCESS_READ, file.path, file.drive, [&] {
        ImageStream* stream = image_stream(file.image_stream);
        if (stream == nullptr || !stream->volume->reader->read(stream, buffer, done)) {
            errno = EIO;
            return -1;
        }
        return 0;
    });
}
