// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/files/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "host/files/beneath.h"
#include "host/files/program_name.h"
#include "host/files/formatted.h"
#include "host/files/translation.h"

namespace {

struct Held {
    int fd = -1;
    dev_t device = 0;
    ino_t inode = 0;
};
Held held;

// The process that holds a lock on the inode, from the kernel's list of
// locks; 0 when it does not say (another namespace, no /proc).
long lock_holder(dev_t device, ino_t inode) {
    std::ifstream locks("/proc/locks");
    std::string line;
    char wanted[64];
    std::snprintf(wanted, sizeof wanted, "%02x:%02x:%lu", major(device), minor(device),
                  static_cast<unsigned long>(inode));
    while (std::getline(locks, line)) {
        if (line.find("->") != std::string::npos || line.find(" FLOCK ") == std::string::npos) continue;
        std::istringstream fields(line);
        std::string number;
        std::string kind;
        std::string mode;
        std::string access;
        long pid = 0;
        std::string file;
        if (fields >> number >> kind >> mode >> access >> pid >> file && file == wanted) return pid;
    }
    return 0;
}

}  // namespace

bool claim_game_folder(const std::string& path, std::string* refusal) {
    const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct stat info;
    if (fd < 0 || fstat(fd, &info) != 0) {
        *refusal = program_name() + std::string(": ") + path + ": " + std::strerror(errno);
        if (fd >= 0) close(fd);
        return false;
    }
    if (held.fd >= 0 && held.device == info.st_dev && held.inode == info.st_ino) {
        close(fd);
        return true;
    }
    release_game_folder();
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        const long holder = lock_holder(info.st_dev, info.st_ino);
        close(fd);
        if (error != EWOULDBLOCK) {
            *refusal = formatted(tr("%s: %s cannot be locked: %s"), program_name(), path.c_str(),
                                 std::strerror(error));
            return false;
        }
        *refusal = holder > 0
                       ? formatted(tr("%s: another installation or restore is running in %s (process %ld); "
                                      "try again once it has finished"),
                                   program_name(), path.c_str(), holder)
                       : formatted(tr("%s: another installation or restore is running in %s; try again once "
                                      "it has finished"),
                                   program_name(), path.c_str());
        return false;
    }
    char canonical[PATH_MAX];
    const std::string real = realpath(path.c_str(), canonical) != nullptr ? canonical : path;
    held = Held{fd, info.st_dev, info.st_ino};
    confine_to_folder(path, real, fd);
    return true;
}

void release_game_folder() {
    if (held.fd < 0) return;
    confine_to_folder("", "", -1);
    close(held.fd);
    held = {};
}
