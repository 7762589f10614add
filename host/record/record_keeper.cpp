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
    bool given_up = false;  // a failure was reported: nothing more this run
};

Keeper keeper;

void give_up(const std::string& why) {
    keeper.given_up = true;
    std::fprintf(
        stderr,
        "kest-install: the record of added files is not kept (%s); kest-restore --remove-added will only list what it would remove\n",
        why.c_str());
}

std::string failed(const std::string& what) { return what + ": " + std::strerror(errno); }

// Makes every missing directory of `path`, for this user alone.
bool make_directories(const std::string& path) {
    for (size_t at = 1; at <= path.size(); ++at) {
        if (at < path.size() && path[at] != '/') continue;
        const std::string part = path.substr(0, at);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool append(const std::string& text) {
    const int fd = open(keeper.file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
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
    return ok;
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
    std::FILE* in = std::fopen(keeper.file.c_str(), "rb");
    if (in == nullptr) {
        if (errno != ENOENT) {
            give_up(failed(keeper.file));
            return false;
        }
        if (!append(record_header(host_dir))) {
            give_up(failed(keeper.file));
            return false;
        }
        return true;
    }
    std::vector<uint8_t> text;
    uint8_t block[4096];
    size_t got;
    while ((got = std::fread(block, 1, sizeof block, in)) > 0) text.insert(text.end(), block, block + got);
    const bool read_ok = !std::ferror(in);
    std::fclose(in);  // NOLINT(cert-err33-c): read only, nothing to lose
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
    for (const auto& [name, added] : record.added) keeper.noted.insert(name);
    return true;
}

}  // namespace

void platform_note_destination(const char* install_dir, const char* name, bool existed) {
    if (keeper.install_dir != install_dir && !open_record(install_dir)) return;
    if (keeper.given_up || keeper.noted.contains(name)) return;
    if (!record_can_hold(name) || !append(record_line(name, !existed))) {
        give_up(failed(keeper.file));
        return;
    }
    keeper.noted.insert(name);
}

void host_record_reset() { keeper = {}; }
