// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/files/absolute_path.h"

#include <unistd.h>

#include "host/disk_image/mounted_image.h"

namespace {

// Kept from one call to the next: every path the data disk's files are
// named by is relative, and only the calls that change the directory do.
std::string kept_directory;

// While the data disk is an image and the installer has not left it, its
// folder in the image stands for the directory the process started in.
std::string process_directory() {
    if (const std::string* inside = image_current_directory()) return *inside;
    if (!kept_directory.empty()) return kept_directory;
    char buffer[4096];
    if (getcwd(buffer, sizeof buffer) == nullptr) return "/";
    kept_directory = buffer;
    return kept_directory;
}

}  // namespace

void forget_process_directory() { kept_directory.clear(); }

std::string absolute_host_path(const std::string& path) {
    std::string full = path.empty() || path[0] != '/' ? process_directory() + "/" + path : path;
    std::string out;
    size_t at = 0;
    while (at < full.size()) {
        size_t end = full.find('/', at);
        if (end == std::string::npos) end = full.size();
        std::string name = full.substr(at, end - at);
        at = end + 1;
        if (name.empty() || name == ".") continue;
        if (name == "..") {
            out.erase(out.empty() ? 0 : out.rfind('/'));
            continue;
        }
        out += "/" + name;
    }
    return out.empty() ? "/" : out;
}
