// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/files/drives.h"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "files/platform_files.h"
#include "host/disk_image/mounted_image.h"
#include "host/files/dosbox_config.h"
#include "host/files/setting_text.h"

namespace {

std::array<std::optional<std::string>, DRIVE_COUNT> roots;

// While the data disk is an image and the installer has not left it, its
// folder in the image stands for the directory the process started in.
std::string process_directory() {
    if (const std::string* inside = image_current_directory()) return *inside;
    char buffer[4096];
    if (getcwd(buffer, sizeof buffer) == nullptr) return "/";
    return buffer;
}

bool holds(const std::string& root, const std::string& path) {
    if (root == "/") return true;
    if (path.compare(0, root.size(), root) != 0) return false;
    return path.size() == root.size() || path[root.size()] == '/';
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

namespace {

// Why a value of KEST_DRIVE_<L> is no drive, or nullptr.
const char* not_a_directory(const char* value) {
    if (value[0] == '\0') return "no directory given";
    struct stat st;
    if (stat(value, &st) != 0) return errno == ENOENT ? "no such directory" : std::strerror(errno);
    return S_ISDIR(st.st_mode) ? nullptr : "not a directory";
}

std::string environment_value(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// The letters that the environment leaves free, from the DOSBox configuration.
void load_dosbox_drives(const std::array<bool, DRIVE_COUNT>& from_environment) {
    const DosboxDrives found = dosbox_drives(user_dosbox_config_files(), environment_value("HOME"),
                                             from_environment);
    for (uint8_t drive = 0; drive < DRIVE_COUNT; ++drive) {
        if (!found[drive]) continue;
        roots[drive] = found[drive]->directory;
        std::fprintf(stderr, "kest-install: drive %c: is %s (from %s, line %u)\n", 'A' + drive,
                     found[drive]->directory.c_str(), found[drive]->file.c_str(), found[drive]->line);
    }
}

}  // namespace

std::vector<std::string> user_dosbox_config_files() {
    const std::string home = environment_value("HOME");
    std::string config_home = environment_value("XDG_CONFIG_HOME");
    if (config_home.empty() || config_home[0] != '/') config_home = home.empty() ? "" : home + "/.config";
    return dosbox_config_files(absolute_host_path(""), home, config_home);
}

bool load_drives(std::string* refused) {
    std::array<bool, DRIVE_COUNT> from_environment{};
    for (uint8_t drive = 0; drive < DRIVE_COUNT; ++drive) roots[drive].reset();
    for (uint8_t drive = 0; drive < DRIVE_COUNT; ++drive) {
        std::string name = std::string("KEST_DRIVE_") + static_cast<char>('A' + drive);
        const char* value = std::getenv(name.c_str());
        if (value == nullptr) continue;
        if (const char* why = not_a_directory(value)) {
            *refused = setting_refusal(name, value, why);
            for (std::optional<std::string>& root : roots) root.reset();
            return false;
        }
        roots[drive] = absolute_host_path(value);
        from_environment[drive] = true;
    }
    load_dosbox_drives(from_environment);
    return true;
}

const std::string* drive_root(int8_t drive) {
    if (drive < 0 || drive >= DRIVE_COUNT || !roots[drive]) return nullptr;
    return &*roots[drive];
}

int8_t drive_holding(const std::string& path) {
    int8_t best = -1;
    size_t best_length = 0;
    for (int8_t drive = 0; drive < DRIVE_COUNT; ++drive) {
        if (!roots[drive] || !holds(*roots[drive], path)) continue;
        if (best == -1 || roots[drive]->size() > best_length) {
            best = drive;
            best_length = roots[drive]->size();
        }
    }
    return best;
}

bool platform_drive_mapped(uint8_t drive) { return drive_root(static_cast<int8_t>(drive)) != nullptr; }

int8_t platform_start_drive() { return drive_holding(absolute_host_path("")); }
