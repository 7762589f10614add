// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/files/operation_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "host/files/translation.h"

namespace {

constexpr const char* NAMES[] = {"create", "truncate", "write",  "fsync", "dirsync",
                                 "mkdir",  "rename",   "remove", "rmdir"};

int log_fd = -2;  // -2: the setting not yet read; -1: off

int log_file() {
    if (log_fd != -2) return log_fd;
    log_fd = -1;
    const char* path = std::getenv("KEST_TEST_OPERATION_LOG");
    if (path == nullptr || path[0] == '\0') return log_fd;
    log_fd = open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (log_fd < 0) std::fprintf(stderr, tr("KEST_TEST_OPERATION_LOG=%s: cannot be opened\n"), path);
    return log_fd;
}

bool put(int fd, const uint8_t* data, size_t size) {
    while (size > 0) {
        const ssize_t done = write(fd, data, size);
        if (done < 0 && errno == EINTR) continue;
        if (done <= 0) return false;
        data += done;
        size -= static_cast<size_t>(done);
    }
    return true;
}

}  // namespace

bool operation_log_on() { return log_file() >= 0; }

void log_operation(LoggedChange change, const std::string& path, const std::string& other, uint64_t number,
                   std::span<const uint8_t> bytes) {
    const int fd = log_file();
    if (fd < 0) return;
    const int saved = errno;  // the caller may still look at its own call's
    std::string line = std::string(NAMES[change]) + "\t" + path;
    if (change == LOGGED_RENAME) line += "\t" + other;
    if (change == LOGGED_TRUNCATE || change == LOGGED_WRITE) line += "\t" + std::to_string(number);
    if (change == LOGGED_WRITE) line += "\t" + std::to_string(bytes.size());
    line += "\n";
    line.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // A recording with a gap would let the test rebuild states that never were.
    if (!put(fd, reinterpret_cast<const uint8_t*>(line.data()), line.size())) {
        std::fputs(tr("KEST_TEST_OPERATION_LOG: cannot be written\n"), stderr);
        std::abort();
    }
    errno = saved;
}
