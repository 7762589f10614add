// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/files/paths.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

#include "host/disk_image/mounted_image.h"
#include "host/files/drives.h"

namespace {

std::string join(const std::string& directory, const std::string& name) {
    return directory == "/" ? "/" + name : directory + "/" + name;
}

// Directories a walk found by their exact name, by their host path. A name
// stays known until the file layer removes or renames something, so that the
// walks of one installation, ten for each file, look up each directory of a
// path once; a file system changed beside the layer meets the same "not
// found" that a later moment would have given.
std::unordered_set<std::string> known_directories;

// What a lookup learnt of the name beside the name it found.
struct Looked {
    bool absent = false;  // no entry has the name exactly (ENOENT) nor in another case
    mode_t mode = 0;      // the type lstat gave for the name as asked; 0 when none
};

std::string lookup_in_directory(const std::string& directory, const std::string& name, Looked* looked);

std::string find_component(const std::string& directory, const std::string& name, bool last, Looked* looked) {
    if (last) return lookup_in_directory(directory, name, looked);
    std::string path = join(directory, name);
    if (known_directories.contains(path)) return name;
    std::string found = find_in_directory(directory, name);
    if (found == name) known_directories.insert(std::move(path));
    return found;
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
    out->last_absent = false;
    out->last_mode = 0;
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
        const bool last = rest.find_first_not_of('/', at) == std::string::npos;
        Looked looked;
        std::string found = out->exists ? find_component(out->path, name, last, &looked) : std::string();
        out->last_absent = looked.absent;
        out->last_mode = looked.mode;
        if (found.empty()) out->exists = false;
        out->path = join(out->path, found.empty() ? name : found);
    }
    if (out->exists && is_image_path(out->path)) walk_image("", out);
}

}  // namespace

namespace {

// A directory's names as last listed, by their case-folded form, each with
// the name a lookup gives for it. A name not found by its own case is looked
// up in a listing, and an installation asks for each new file several times
// in directories of a hundred names: a listing is kept until the file layer
// changes that directory, or the directory's own times say that something
// else did.
struct Listing {
    dev_t device;
    ino_t inode;
    timespec modified;
    timespec changed;
    std::unordered_map<std::string, std::string> by_folded;
};
std::unordered_map<std::string, Listing> listings;
// Enough for the directories one run walks; beyond, they are listed afresh.
constexpr size_t LISTINGS_KEPT = 64;

// The fold strcasecmp compares by, byte by byte.
std::string folded(const char* name) {
    std::string out(name);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

bool same_time(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

bool still_current(const Listing& kept, const struct stat& now) {
    return kept.device == now.st_dev && kept.inode == now.st_ino && same_time(kept.modified, now.st_mtim) &&
           same_time(kept.changed, now.st_ctim);
}

// The listing of `directory`, kept or read now; null when it cannot be read.
const Listing* listing_of(const std::string& directory) {
    struct stat now;
    if (stat(directory.c_str(), &now) != 0) return nullptr;
    const auto kept = listings.find(directory);
    if (kept != listings.end() && still_current(kept->second, now)) return &kept->second;
    DIR* opened = opendir(directory.c_str());
    if (opened == nullptr) return nullptr;
    Listing fresh{now.st_dev, now.st_ino, now.st_mtim, now.st_ctim, {}};
    while (const dirent* entry = readdir(opened)) {
        auto [at, added] = fresh.by_folded.try_emplace(folded(entry->d_name), entry->d_name);
        if (!added && std::strcmp(entry->d_name, at->second.c_str()) < 0) at->second = entry->d_name;
    }
    closedir(opened);
    if (listings.size() >= LISTINGS_KEPT) listings.clear();
    return &(listings[directory] = std::move(fresh));
}

}  // namespace

namespace {

std::string lookup_in_directory(const std::string& directory, const std::string& name, Looked* looked) {
    *looked = {};
    struct stat info;
    if (lstat(join(directory, name).c_str(), &info) == 0) {
        looked->mode = info.st_mode;
        return name;
    }
    const bool no_entry = errno == ENOENT;
    const Listing* listing = listing_of(directory);
    if (listing == nullptr) return {};
    const auto found = listing->by_folded.find(folded(name.c_str()));
    if (found != listing->by_folded.end()) return found->second;
    looked->absent = no_entry;
    return {};
}

}  // namespace

std::string find_in_directory(const std::string& directory, const std::string& name) {
    Looked looked;
    return lookup_in_directory(directory, name, &looked);
}

void forget_listing(const std::string& directory) { listings.erase(directory); }

void check_listing(const std::string& directory) {
    const auto kept = listings.find(directory);
    if (kept == listings.end()) return;
    struct stat now;
    if (stat(directory.c_str(), &now) != 0 || !still_current(kept->second, now)) listings.erase(kept);
}

void listing_gained(const std::string& directory, const std::string& name) {
    const auto kept = listings.find(directory);
    if (kept == listings.end()) return;
    struct stat now;
    if (stat(directory.c_str(), &now) != 0 || now.st_dev != kept->second.device ||
        now.st_ino != kept->second.inode) {
        listings.erase(kept);
        return;
    }
    auto [at, added] = kept->second.by_folded.try_emplace(folded(name.c_str()), name);
    if (!added && std::strcmp(name.c_str(), at->second.c_str()) < 0) at->second = name;
    kept->second.modified = now.st_mtim;
    kept->second.changed = now.st_ctim;
}

void forget_listings() {
    listings.clear();
    known_directories.clear();
}

void listing_renamed_file(const std::string& from_directory, const std::string& to_directory,
                          const std::string& to_name) {
    // Another name of the same letters may remain where the file was: that
    // listing is read again rather than guessed at.
    forget_listing(from_directory);
    listing_gained(to_directory, to_name);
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
