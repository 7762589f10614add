// SPDX-License-Identifier: GPL-2.0-or-later
// Keeps the record of added files while the installer runs. Each line reaches
// the disk before the destination it names is written, so that a run stopped
// at any point leaves a record that still tells the truth about every file.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "engine/platform_record.h"
#include "host/record/record_file.h"
#include "host/record/record_keeper.h"

namespace {

struct Keeper {
    std::string install_dir;  // as the engine names it; empty: none in use
    std::string file;         // the record's host path
    std::set<std::string> noted;
    std::set<std::string> added_before;  // named as added by the record an earlier run left
    bool given_up = false;               // a failure was reported: nothing more this run
};

Keeper keeper;

void give_up(const std::string& why) {
    keeper.given_up = true;
    std::fprintf(
        stderr,
        "kest-install: the record of added files is not kept (%s); kest-restore --remove-added will only list what it would remove\n",
        why.c_str());
}

std::string special;  // what the record's path turned out to be, when no regular file

std::string failed(const std::string& what) {
    if (!special.empty()) return what + " is " + special + ", not a regular file";
    return what + ": " + std::strerror(errno);
}

std::string directory_of(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
}

// A name made in `directory` is durable once the directory is synced; a file
// system that cannot sync a directory (EINVAL) keeps it as it can.
bool sync_directory(const std::string& directory) {
    const int fd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool synced = fsync(fd) == 0 || errno == EINVAL;
    const int saved = errno;
    close(fd);
    errno = saved;
    return synced;
}

// Makes every missing directory of `path`, for this user alone, each synced
// into its parent.
bool make_directories(const std::string& path) {
    for (size_t at = 1; at <= path.size(); ++at) {
        if (at < path.size() && path[at] != '/') continue;
        const std::string part = path.substr(0, at);
        if (mkdir(part.c_str(), 0700) == 0) {
            if (!sync_directory(directory_of(part))) return false;
        } else if (errno != EEXIST) {
            return false;
        }
    }
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The record is only ever a regular file of its own: never a link's target,
// nor a FIFO or device to block on.
int open_record_file(int flags) {
    const int fd = open(keeper.file.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600);
    special.clear();
    if (fd < 0) {
        if (errno == ELOOP) special = "a symbolic link";
        return -1;
    }
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        special = S_ISFIFO(info.st_mode) ? "a FIFO" : S_ISDIR(info.st_mode) ? "a directory" : "a device or socket";
        close(fd);
        errno = EINVAL;
        return -1;
    }
    return fd;
}

// The line is durable, and so is the record's name when this made it,
// before the caller goes on to the destination it names.
bool append(const std::string& text, bool making) {
    const int fd = open_record_file(O_WRONLY | O_APPEND | O_CREAT);
    if (fd < 0) return false;
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t put = write(fd, text.data() + done, text.size() - done);
        if (put < 0 && errno == EINTR) continue;
        if (put < 0) break;
        done += static_cast<size_t>(put);
    }
    const bool ok = done == text.size() && fsync(fd) == 0;
    const int saved = errno;
    close(fd);
    errno = saved;
    return ok && (!making || sync_directory(directory_of(keeper.file)));
}

// Reads the record already kept for this directory, or starts one.
bool open_record(const char* install_dir) {
    keeper = {};
    keeper.install_dir = install_dir;
    std::string host_dir;
    std::string directory;
    std::string problem;
    if (!install_dir_host_path(install_dir, &host_dir)) {
        give_up(std::string("the install directory ") + install_dir + " cannot be found");
        return false;
    }
    if (!record_can_hold(host_dir)) {
        give_up("the install directory's name holds control characters");
        return false;
    }
    if (!record_directory(&directory, &problem)) {
        give_up(problem);
        return false;
    }
    if (!make_directories(directory)) {
        give_up(failed(directory));
        return false;
    }
    keeper.file = directory + "/" + record_file_name(host_dir);
    const int in = open_record_file(O_RDONLY);
    if (in < 0) {
        if (errno != ENOENT || !special.empty()) {
            give_up(failed(keeper.file));
            return false;
        }
        if (!append(record_header(host_dir), true)) {
            give_up(failed(keeper.file));
            return false;
        }
        return true;
    }
    std::vector<uint8_t> text;
    uint8_t block[4096];
    ssize_t got;
    while ((got = read(in, block, sizeof block)) > 0 || (got < 0 && errno == EINTR))
        if (got > 0) text.insert(text.end(), block, block + got);
    const bool read_ok = got == 0;
    close(in);
    Record record;
    if (!read_ok) {
        give_up(failed(keeper.file));
        return false;
    }
    // A damaged record is left as it is: what it still says may matter to
    // the person who looks at it.
    if (!parse_record(text, &record, &problem)) {
        give_up(keeper.file + " is damaged: " + problem);
        return false;
    }
    if (record.dir != host_dir) {
        give_up(keeper.file + " is the record of " + record.dir);
        return false;
    }
    for (const auto& [name, added] : record.added) {
        keeper.noted.insert(name);
        if (added) keeper.added_before.insert(name);
    }
    return true;
}

}  // namespace

void platform_note_destination(const char* install_dir, const char* name, bool existed) {
    if (keeper.install_dir != install_dir && !open_record(install_dir)) return;
    if (keeper.given_up || keeper.noted.contains(name)) return;
    if (!record_can_hold(name) || !append(record_line(name, !existed), false)) {
        give_up(failed(keeper.file));
        return;
    }
    keeper.noted.insert(name);
}

bool platform_added_earlier(const char* install_dir, const char* name) {
    if (keeper.install_dir != install_dir && !open_record(install_dir)) return false;
    return keeper.added_before.contains(name);
}

void host_record_reset() { keeper = {}; }
