// SPDX-License-Identifier: GPL-2.0-or-later
// Keeps the record of added files while the installer runs. Every line of a
// destination reaches the disk before the destination is written (the whole
// run's in one write, before its first), so that a run stopped at any point
// leaves a record that still tells the truth about every file; the sums of
// what was written follow once, at the end.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/backup.h"
#include "engine/platform_record.h"
#include "files/dos_path.h"
#include "host/files/operation_log.h"
#include "host/files/paths.h"
#include "host/files/written_sums.h"
#include "host/files/translation.h"
#include "host/record/file_sum.h"
#include "host/record/record_file.h"
#include "host/record/record_keeper.h"
#include "host/files/formatted.h"

namespace {

struct Keeper {
    std::string install_dir;    // as the engine names it; empty: none in use
    std::string host_dir;       // its canonical host path
    std::string file;           // the record's host path
    bool file_started = false;  // the header is in the file
    std::set<std::string> noted;
    std::set<std::string> existed;
    std::vector<std::string> touched;          // destinations this process began to write, in order
    std::map<std::string, FileSum> installed;  // the last sums the record holds
    std::map<std::string, FileSum> saved;
    std::set<std::string> added_before;  // named as added by the record an earlier run left
    bool given_up = false;               // a failure was reported: nothing more this run
};

Keeper keeper;

void give_up(const std::string& why) {
    keeper.given_up = true;
    std::fprintf(
        stderr,
        tr("kest-install: the record of added files is not kept (%s); kest-restore --remove-added will only list "
           "what it would remove\n"),
        why.c_str());
}

std::string special;  // what the record's path turned out to be, when no regular file

std::string failed(const std::string& what) {
    if (!special.empty()) return formatted(tr("%s is %s, not a regular file"), what.c_str(), special.c_str());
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
    const int result = fsync(fd);
    const bool synced = result == 0 || errno == EINVAL;
    const int saved = errno;
    close(fd);
    if (result == 0) log_operation(LOGGED_DIRSYNC, directory);
    errno = saved;
    return synced;
}

// Makes every missing directory of `path`, for this user alone, each synced
// into its parent.
bool make_directories(const std::string& path) {
    for (size_t at = 1; at <= path.size(); ++at) {
        if (at < path.size() && path[at] != '/') continue;
        const std::string part = path.substr(0, at);
        forget_listing(directory_of(part));
        if (mkdir(part.c_str(), 0700) == 0) {
            log_operation(LOGGED_MKDIR, part);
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
        if (errno == ELOOP) special = tr("a symbolic link");
        return -1;
    }
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        special = S_ISFIFO(info.st_mode)  ? tr("a FIFO")
                  : S_ISDIR(info.st_mode) ? tr("a directory")
                                          : tr("a device or socket");
        close(fd);
        errno = EINVAL;
        return -1;
    }
    return fd;
}

// One write and one flush; the header goes first into a new record. The
// line is durable, and so is the record's name when this made it, before
// the caller goes on to the destination it names.
bool append(std::string text) {
    const bool making = !keeper.file_started;
    if (making) text = record_header(keeper.host_dir) + text;
    if (making) forget_listing(directory_of(keeper.file));
    const bool existed = operation_log_on() && access(keeper.file.c_str(), F_OK) == 0;
    const int fd = open_record_file(O_WRONLY | O_APPEND | O_CREAT);
    if (fd < 0) return false;
    struct stat before;
    const bool logged = operation_log_on() && fstat(fd, &before) == 0;
    if (logged && !existed) log_operation(LOGGED_CREATE, keeper.file);
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t put = write(fd, text.data() + done, text.size() - done);
        if (put < 0 && errno == EINTR) continue;
        if (put < 0) break;
        done += static_cast<size_t>(put);
    }
    if (logged && done > 0)
        log_operation(LOGGED_WRITE, keeper.file, "", static_cast<uint64_t>(before.st_size),
                      {reinterpret_cast<const uint8_t*>(text.data()), done});
    const bool ok = done == text.size() && fsync(fd) == 0;
    if (ok) log_operation(LOGGED_FSYNC, keeper.file);
    const int saved = errno;
    close(fd);
    errno = saved;
    if (!ok || (making && !sync_directory(directory_of(keeper.file)))) return false;
    keeper.file_started = true;
    return true;
}

// Where a destination lies on the host, found the way the file services find
// it (any case), but outside them: the record's own look does not count in
// the fault plan. False when it is not there.
bool destination_path(const std::string& name, std::string* out) {
    FilePath parsed;
    HostPath host;
    const std::string dos = keeper.host_dir + "\\" + name;
    if (!parse_dos_path(dos.c_str(), &parsed) || !resolve_path(parsed, &host) || !host.exists) return false;
    *out = host.path;
    return true;
}

std::string last_name(const std::string& name) {
    const size_t slash = name.rfind('\\');
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

// Reads the record already kept for this directory, or prepares one.
bool open_record(const char* install_dir) {
    keeper = {};
    keeper.install_dir = install_dir;
    std::string directory;
    std::string problem;
    if (!install_dir_host_path(install_dir, &keeper.host_dir)) {
        give_up(formatted(tr("the install directory %s cannot be found"), install_dir));
        return false;
    }
    if (!record_can_hold(keeper.host_dir)) {
        give_up(tr("the install directory's name holds control characters"));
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
    keeper.file = directory + "/" + record_file_name(keeper.host_dir);
    const int in = open_record_file(O_RDONLY);
    if (in < 0) {
        if (errno != ENOENT || !special.empty()) {
            give_up(failed(keeper.file));
            return false;
        }
        return true;
    }
    keeper.file_started = true;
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
    // The power went before the first line of the record was durable, and
    // so before anything was installed on its word: it is begun again.
    if (text.empty()) {
        keeper.file_started = false;
        return true;
    }
    // A damaged record is left as it is: what it still says may matter to
    // the person who looks at it.
    if (!parse_record(text, &record, &problem)) {
        give_up(formatted(tr("%s is damaged: %s"), keeper.file.c_str(), problem.c_str()));
        return false;
    }
    if (record.dir != keeper.host_dir) {
        give_up(formatted(tr("%s is the record of %s"), keeper.file.c_str(), record.dir.c_str()));
        return false;
    }
    for (const auto& [name, added] : record.added) {
        keeper.noted.insert(name);
        if (!added) keeper.existed.insert(name);
        if (added) keeper.added_before.insert(name);
    }
    keeper.installed = record.installed;
    keeper.saved = record.saved;
    return true;
}

bool ready_for(const char* install_dir) {
    if (keeper.install_dir != install_dir && !open_record(install_dir)) return false;
    return !keeper.given_up;
}

// As this run wrote it, where the file layer summed it on its way and it is
// unchanged since; else read back.
bool sum_now(const std::string& path, FileSum* out) {
    WrittenSum written;
    if (!written_sum_of(path, &written)) return sum_of_host_file(path, out);
    *out = sum_of_digest(written.size, written.sha256);
    return true;
}

}  // namespace

void platform_note_run(const char* install_dir, std::span<const DestinationName> names) {
    if (!ready_for(install_dir)) return;
    std::string lines;
    std::vector<std::pair<std::string, bool>> added;
    for (const DestinationName& name_text : names) {
        const std::string name = name_text;
        if (keeper.noted.contains(name)) continue;
        if (!record_can_hold(name)) {
            give_up(tr("a destination's name holds control characters"));
            return;
        }
        std::string path;
        const bool existed = destination_path(name, &path);
        lines += record_line(name, !existed);
        added.emplace_back(name, existed);
    }
    if (lines.empty() && keeper.file_started) return;
    if (!append(lines)) {
        give_up(failed(keeper.file));
        return;
    }
    for (const auto& [name, existed] : added) {
        keeper.noted.insert(name);
        if (existed) keeper.existed.insert(name);
    }
}

void platform_note_destination(const char* install_dir, const char* name, bool existed) {
    if (!ready_for(install_dir)) return;
    if (std::find(keeper.touched.begin(), keeper.touched.end(), name) == keeper.touched.end())
        keeper.touched.emplace_back(name);
    if (keeper.noted.contains(name)) return;
    if (!record_can_hold(name) || !append(record_line(name, !existed))) {
        give_up(failed(keeper.file));
        return;
    }
    keeper.noted.insert(name);
    if (existed) keeper.existed.insert(name);
}

void host_record_finish() {
    if (keeper.install_dir.empty() || keeper.given_up || keeper.touched.empty()) return;
    std::string backups;
    const bool have_backups = destination_path(BACKUP_DIRECTORY, &backups);
    std::string lines;
    for (const std::string& name : keeper.touched) {
        std::string path;
        FileSum sum;
        if (destination_path(name, &path) && sum_now(path, &sum)) {
            const auto known = keeper.installed.find(name);
            if (known == keeper.installed.end() || known->second != sum) {
                lines += record_sum_line("installed", name, sum);
                keeper.installed[name] = sum;
            }
        }
        std::string copy;
        if (have_backups && keeper.existed.contains(name) &&
            destination_path(std::string(BACKUP_DIRECTORY) + "\\" + last_name(name), &copy) &&
            sum_now(copy, &sum)) {
            const auto known = keeper.saved.find(name);
            if (known == keeper.saved.end() || known->second != sum) {
                lines += record_sum_line("saved", name, sum);
                keeper.saved[name] = sum;
            }
        }
    }
    if (lines.empty()) return;
    if (!append(lines)) give_up(failed(keeper.file));
}

bool platform_added_earlier(const char* install_dir, const char* name) {
    if (keeper.install_dir != install_dir && !open_record(install_dir)) return false;
    return keeper.added_before.contains(name);
}

bool platform_as_left_earlier(const char* install_dir, const char* name) {
    if (!platform_added_earlier(install_dir, name)) return false;
    const auto recorded = keeper.installed.find(name);
    std::string path;
    FileSum now;
    return recorded != keeper.installed.end() && destination_path(name, &path) && sum_of_host_file(path, &now) &&
           now == recorded->second;
}

void platform_tell_kept_aside(const char* file, const char* copy, bool unproven) {
    if (unproven) {
        std::fprintf(stderr,
                     tr("kest-install: %s is not known to be what an earlier installation left there: "
                        "kept as %s, which restkes.bat does not copy back\n"),
                     file, copy);
    } else {
        std::fprintf(stderr,
                     tr("kest-install: %s differs from its saved original and from the data disk's file: "
                        "kept as %s, which restkes.bat does not copy back\n"),
                     file, copy);
    }
}

void host_record_reset() { keeper = {}; }
