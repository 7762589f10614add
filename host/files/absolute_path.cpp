// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/files/absolute_path.h"

#include <unistd.h>

#include "host/disk_image/mounted_image.h"

namespace {

// While the data disk is an image and the installer has not left it, its
// folder in the image stands for the directory the process started in.
std::string process_directory() {
    if (const std::string* inside = image_current_directory()) return *inside;
    char buffer[4096];
    if (getcwd(buffer, sizeof buffer) == nullptr) return "/";
    return buffer;
}

}  // namespace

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
