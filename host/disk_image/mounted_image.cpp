// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/disk_image/mounted_image.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <optional>

#include "host/disk_image/open_image.h"

namespace {

// Keeps the one image that can be mounted at a time, in a single static Mount that every function
// here works on; an fd of 0 or more is the sign that one is mounted. image_lookup turns a path
// into a node, open_image_stream turns a node into a slot number, and image_stream gives the
// stream in that slot. Streams point into the mounted volume, so they are closed before it is
// replaced.
constexpr size_t STREAM_COUNT = 64;

struct Mount {
    std::string path;
    int fd = -1;
    // A second descriptor that open_image can set; it is closed together with fd.
    int bin_fd = -1;
    ImageVolume volume;
    std::string disk_dir;  // the data disk's folder
    // Empty while the current directory is not inside the image.
    std::optional<std::string> current;
    std::array<std::optional<ImageStream>, STREAM_COUNT> streams;
};

Mount mount;

void close_descriptors() {
    if (mount.fd >= 0) close(mount.fd);
    if (mount.bin_fd >= 0) close(mount.bin_fd);
    // Back to -1, so that a second call cannot close a number the system has since given to
    // another file.
    mount.fd = mount.bin_fd = -1;
}

}  // namespace

bool mount_disk_image(const std::string& path, std::string* why) {
    unmount_disk_image();
    // O_NONBLOCK keeps a path that names a FIFO from blocking here, and O_NOCTTY keeps a terminal
    // from becoming the controlling one.
    mount.fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (mount.fd < 0) {
        *why = std::strerror(errno);
        return false;
    }
    if (!open_image(mount.fd, path, &mount.volume, &mount.bin_fd, why)) {
        close_descriptors();
        mount.volume = ImageVolume{};
        return false;
    }
    mount.path = path;
    const uint32_t folder = data_disk_folder(mount.volume);
    // The name is joined straight to the image's path, which takes the folder to be a direct child
    // of the root.
    mount.disk_dir = folder == ROOT_NODE ? path : path + "/" + mount.volume.nodes[folder].name;
    mount.current = mount.disk_dir;
    return true;
}

void unmount_disk_image() {
    // Has to come first: closing a stream goes through volume.reader, which the reset below sets
    // to null.
    close_all_image_streams();
    close_descriptors();
    mount.path.clear();
    mount.disk_dir.clear();
    mount.volume = ImageVolume{};
    mount.current.reset();
}

const ImageVolume* mounted_volume() { return mount.fd >= 0 ? &mount.volume : nullptr; }

bool is_image_path(const std::string& path) { return mount.fd >= 0 && path == mount.path; }

bool image_lookup(const std::string& path, uint32_t* node, std::string* found) {
    if (mount.fd < 0 || path.compare(0, mount.path.size(), mount.path) != 0) return false;
    // The match must end at a whole name: /a/disk.img2 does not lie in /a/disk.img.
    if (path.size() > mount.path.size() && path[mount.path.size()] != '/') return false;
    *node = ROOT_NODE;
    *found = mount.path;
    size_t at = mount.path.size() + 1;
    while (at < path.size()) {
        size_t end = path.find('/', at);
        if (end == std::string::npos) end = path.size();
        const std::string name = path.substr(at, end - at);
        at = end + 1;
        if (name.empty()) continue;
        // Once a name is missing, the node stays NO_NODE and the remaining names are copied as
        // given. The result is still true, since it says that the path lies in the image, not that
        // it exists.
        const uint32_t child = *node == NO_NODE ? NO_NODE : image_child(mount.volume, *node, name);
        *found += "/" + (child == NO_NODE ? name : mount.volume.nodes[child].name);
        *node = child;
    }
    return true;
}

const std::string& image_data_disk_directory() { return mount.disk_dir; }

const std::string* image_current_directory() { return mount.current ? &*mount.current : nullptr; }

void set_image_current_directory(const std::string& path) { mount.current = path; }

void leave_image_directory() { mount.current.reset(); }

int32_t open_image_stream(uint32_t node) {
    if (mount.fd < 0 || node >= mount.volume.nodes.size()) return -1;
    for (size_t i = 0; i < STREAM_COUNT; ++i) {
        if (mount.streams[i]) continue;
        ImageStream stream;
        if (!mount.volume.reader->open(mount.volume, node, &stream)) {
            // Lets the reader release whatever a failed open had already set up.
            mount.volume.reader->close(&stream);
            errno = EIO;
            return -1;
        }
        mount.streams[i] = std::move(stream);
        return static_cast<int32_t>(i);
    }
    errno = EMFILE;
    return -1;
}

// The pointer leads into the slot itself and is good only until that stream is closed or the image
// is unmounted.
ImageStream* image_stream(int32_t index) {
    if (index < 0 || static_cast<size_t>(index) >= STREAM_COUNT || !mount.streams[index]) return nullptr;
    return &*mount.streams[index];
}

void close_image_stream(int32_t index) {
    ImageStream* stream = image_stream(index);
    if (stream == nullptr) return;
    // The reader lets go of its part before the slot is emptied and free for the next open.
    mount.volume.reader->close(stream);
    mount.streams[index].reset();
}

void close_all_image_streams() {
    for (size_t i = 0; i < STREAM_COUNT; ++i) close_image_stream(static_cast<int32_t>(i));
}

int mounted_image_fd() { return mount.fd; }
