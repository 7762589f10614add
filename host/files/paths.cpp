// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/files/paths.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <cstring>

#include "host/disk_image/mounted_image.h"
#include "host/files/drives.h"

namespace {

std::string join(const std::string& directory, const std::string& name) {
    return directory == "/" ? "/" + name : directory + "/" + name;
}

// The rest of a path that leads into the data disk's image: its names are
// the image's.
void walk_image(const std::string& rest, HostPath* out) {
    std::string found;
    uint32_t node = NO_NODE;
    image_lookup(rest.empty() ? out->path : join(out->path, rest), &node, &found);
    out->path = found;
    out->in_image = true;
    out->image_node = node;
    out->exists = node != NO_NODE;
}

// Walks the components of `rest` down from `base`, matching each by case.
void walk(const std::string& base, const std::string& rest, HostPath* out) {
    out->path = base;
    out->exists = true;
    out->in_image = false;
    size_t at = 0;
    while (at < rest.size()) {
        if (out->exists && is_image_path(out->path)) {
            walk_image(rest.substr(at), out);
            return;
        }
        size_t end = rest.find('/', at);
        if (end == std::string::npos) end = rest.size();
        std::string name = rest.substr(at, end - at);
        at = end + 1;
        if (name.empty()) continue;
        std::string found = out->exists ? find_in_directory(out->path, name) : std::string();
        if (found.empty()) out->exists = false;
        out->path = join(out->path, found.empty() ? name : found);
    }
    if (out->exists && is_image_path(out->path)) walk_image("", out);
}

}  // namespace

std::string find_in_directory(const std::string& directory, const std::string& name) {
    struct stat info;
    if (lstat(join(directory, name).c_str(), &info) == 0) return name;
    DIR* listing = opendir(directory.c_str());
    if (listing == nullptr) return {};
    std::string best;
    while (const dirent* entry = readdir(listing)) {
        if (strcasecmp(entry->d_name, name.c_str()) != 0) continue;
        if (best.empty() || std::strcmp(entry->d_name, best.c_str()) < 0) best = entry->d_name;
    }
    closedir(listing);
    return best;
}

bool resolve_path(const FilePath& path, HostPath* out) {
    if (path.drive != NO_DRIVE) {
        const std::string* root = drive_root(path.drive);
        if (root == nullptr) return false;
        walk(*root, path.text, out);
        out->drive = path.drive;
        return true;
    }
    std::string full = absolute_host_path(path.absolute ? std::string("/") + path.text : path.text);
    walk("/", full, out);
    out->drive = drive_holding(out->path);
    return true;
}

std::string place_on_drive(const std::string& path, int8_t drive) {
    const std::string* root = drive_root(drive);
    if (root == nullptr || *root == "/") return path.size() > 1 ? path.substr(1) : std::string();
    return path.size() > root->size() ? path.substr(root->size() + 1) : std::string();
}

void keep_place_of(const std::string& path, int8_t drive, FilePath* now) {
    const std::string place = drive == NO_DRIVE ? path.substr(1) : place_on_drive(path, drive);
    now->drive = drive;
    now->absolute = true;
    if (place.size() >= FILE_PATH_SIZE) {
        now->drive = NO_DRIVE;
        return;
    }
    place.copy(now->text, place.size());
    now->text[place.size()] = '\0';
}

bool platform_path_place(const FilePath& path, FilePath* out) {
    HostPath host;
    if (!resolve_path(path, &host)) return false;
    const std::string place = host.drive == NO_DRIVE ? host.path.substr(1) : place_on_drive(host.path, host.drive);
    if (place.size() >= FILE_PATH_SIZE) return false;
    out->drive = host.drive;
    out->absolute = true;
    place.copy(out->text, place.size());
    out->text[place.size()] = '\0';
    return true;
}
