#include "host/files/drives.h"

#include <unistd.h>

#include <array>
#include <cstdlib>
#include <optional>

#include "files/platform_files.h"

namespace {

std::array<std::optional<std::string>, DRIVE_COUNT> roots;

std::string process_directory() {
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

bool load_drives(std::string* refused) {
    for (uint8_t drive = 0; drive < DRIVE_COUNT; ++drive) {
        std::string name = std::string("KEST_DRIVE_") + static_cast<char>('A' + drive);
        const char* value = std::getenv(name.c_str());
        roots[drive].reset();
        if (value == nullptr) continue;
        if (value[0] == '\0') {
            *refused = name + "=: no directory given";
            return false;
        }
        roots[drive] = absolute_host_path(value);
    }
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
