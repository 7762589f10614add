// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/files/beneath.h"
#include "host/files/program_name.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstdio>

#include "host/files/drives.h"
#include "host/files/translation.h"

namespace {

// Keeps opens of host paths within a chosen root directory. confine sorts a path into one of three
// cases (the game's folder, a written drive, or no limit) and leaves a root descriptor plus the
// remaining path in a Confined, which open_confined and parent_confined then open. Both first ask
// the kernel to resolve beneath that descriptor, and on EXDEV try once more with the canonical
// path if it still lies inside. The folder set by confine_to_folder is state shared by every
// confine call, so it has to be set before paths are confined.
struct Folder {
    std::string resolved;
    std::string canonical;
    int fd = -1;
};
Folder folder;

// Compares whole components: with dir "/g/KEST", "/g/KEST/A" gives the rest "A", while
// "/g/KEST2/A" fails because a '2' stands where the '/' must be. `rest` is written only on
// success, so confine can try a second spelling after a miss.
bool below(const std::string& path, const std::string& dir, std::string* rest) {
    if (dir.empty() || dir == "/") return false;
    if (path == dir) {
        rest->clear();
        return true;
    }
    if (path.size() <= dir.size() || path.compare(0, dir.size(), dir) != 0 || path[dir.size()] != '/')
        return false;
    *rest = path.substr(dir.size() + 1);
    return true;
}

// Without openat2 (kernels before 5.6): one component at a time, no link
// followed at all, no way up.
int walk_open(int root, const std::string& rest, int flags, mode_t mode) {
    // `at` is the directory reached so far. Every descriptor but the caller's `root` is opened
    // here and has to be closed on each way out, hence the repeated test against `root`.
    int at = root;
    size_t start = 0;
    for (;;) {
        const size_t slash = rest.find('/', start);
        const std::string name = rest.substr(start,
                                             slash == std::string::npos ? std::string::npos : slash - start);
        if (name == "..") {
            if (at != root) close(at);
            errno = EXDEV;
            return -1;
        }
        if (slash == std::string::npos) {
            const int fd = openat(at, name.c_str(), flags | O_NOFOLLOW, mode);
            // The errno is taken before close can change it. A link refused by O_NOFOLLOW becomes
            // EXDEV, the same answer openat2 gives, so that the caller goes on to its canonical
            // retry.
            const int saved = errno == ELOOP ? EXDEV : errno;
            if (at != root) close(at);
            errno = saved;
            return fd;
        }
        const int next = openat(at, name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        // With O_DIRECTORY and O_NOFOLLOW together a link can be reported as ENOTDIR, so that is
        // turned into EXDEV as well.
        const int saved = errno == ELOOP || errno == ENOTDIR ? EXDEV : errno;
        if (at != root) close(at);
        if (next < 0) {
            errno = saved;
            return -1;
        }
        at = next;
        start = slash + 1;
    }
}

int open_beneath(int root, const std::string& rest, int flags, mode_t mode) {
    const std::string name = rest.empty() ? "." : rest;
    open_how how{};
    how.flags = static_cast<uint64_t>(flags) | O_CLOEXEC;
    // Unlike open, openat2 fails with EINVAL when a mode is given for an open that creates
    // nothing.
    how.mode = (flags & (O_CREAT | O_TMPFILE)) != 0 ? mode : 0;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
    const long fd = syscall(SYS_openat2, root, name.c_str(), &how, sizeof how);
    if (fd >= 0 || errno != ENOSYS) return static_cast<int>(fd);
    return walk_open(root, name, flags | O_CLOEXEC, mode);
}

}  // namespace

Confined::~Confined() {
    if (owned && root_fd >= 0) close(root_fd);
}

// The default Folder has fd -1, which switches the folder test in confine off. The previous
// descriptor is not closed here, since it belongs to the caller.
void confine_to_folder(const std::string& resolved, const std::string& canonical, int fd) {
    folder = resolved.empty() ? Folder{} : Folder{resolved, canonical, fd};
}

bool confine(const std::string& path, int8_t drive, bool writing, Confined* out) {
    out->rest = path;
    std::string rest;
    std::string root;
    // Either spelling of the folder matches, but the root recorded is the canonical one. The
    // folder is tested before the drive, so a path inside it gets the tighter root, for reads too.
    if (folder.fd >= 0 && (below(path, folder.resolved, &rest) || below(path, folder.canonical, &rest))) {
        root = folder.canonical;
        out->root_fd = folder.fd;  // open for as long as the folder confines
        out->owned = false;
    } else if (const std::string* drive_dir = drive_root(drive);
               writing && drive_dir != nullptr && below(path, *drive_dir, &rest)) {
        root = *drive_dir;
        out->root_fd = open(drive_dir->c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        out->owned = true;
    } else {
        // Nothing confines the path: root_fd stays -1 and `rest` already holds the whole path.
        return true;
    }
    if (out->root_fd < 0) return false;
    out->root = root;
    out->rest = rest;
    return true;
}

namespace {

// RESOLVE_BENEATH refuses every absolute link, even one that leads to a
// place inside. Such a place is found by its canonical path and opened
// beneath the root again, so that a link swapped in meanwhile still cannot
// lead out.
int open_beneath_or_inside(const Confined& where, const std::string& rest, int flags, mode_t mode) {
    const int fd = open_beneath(where.root_fd, rest, flags, mode);
    if (fd >= 0 || errno != EXDEV || rest.empty()) return fd;
    char root[PATH_MAX];
    char target[PATH_MAX];
    std::string found;
    const std::string whole = where.root + "/" + rest;
    // For root "/g" and "a/L" with L linking to "/g/b", realpath gives "/g/b" and the second open
    // asks for "b". If the whole path does not resolve, only its directory is resolved and the
    // last name is put back.
    if (realpath(whole.c_str(), target) != nullptr) {
        found = target;
    } else if (const size_t slash = whole.rfind('/');
               realpath(whole.substr(0, slash).c_str(), target) != nullptr) {
        found = std::string(target) + whole.substr(slash);  // a file yet to be made
    }
    std::string inside;
    if (found.empty() || realpath(where.root.c_str(), root) == nullptr || !below(found, root, &inside) ||
        inside.empty()) {
        errno = EXDEV;
        return -1;
    }
    return open_beneath(where.root_fd, inside, flags, mode);
}

}  // namespace

int open_confined(const Confined& where, int flags, mode_t mode) {
    if (where.root_fd < 0) return open(where.rest.c_str(), flags | O_CLOEXEC, mode);
    return open_beneath_or_inside(where, where.rest, flags, mode);
}

int parent_confined(const Confined& where, std::string* name) {
    const std::string& path = where.rest;
    const size_t slash = path.rfind('/');
    // With no name left below the root, the name has to be split off the root's own path:
    // "/g/KEST" gives the name "KEST" in the directory "/g".
    if (where.root_fd < 0 || path.empty()) {
        const std::string whole = where.root_fd < 0 ? path : where.root;
        const size_t last = whole.rfind('/');
        *name = whole.substr(last + 1);
        const std::string parent = last == 0 || last == std::string::npos ? "/" : whole.substr(0, last);
        return open(parent.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    }
    *name = slash == std::string::npos ? path : path.substr(slash + 1);
    // The caller will act on the name inside the returned descriptor, where ".." would step out of
    // it.
    if (*name == "." || *name == "..") {
        errno = EXDEV;
        return -1;
    }
    return open_beneath_or_inside(where, slash == std::string::npos ? "" : path.substr(0, slash),
                                  O_PATH | O_DIRECTORY, 0);
}

void say_leads_outside(const std::string& path, const Confined& where) {
    std::fprintf(stderr, tr("%s: %s leads outside %s through a link: it is not touched\n"), program_name(),
                 path.c_str(), where.root.c_str());
}
