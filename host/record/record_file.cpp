// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/record/record_file.h"

#include <climits>
#include <cstdio>
#include <cstdlib>

#include "files/dos_path.h"
#include "host/files/paths.h"

namespace {

constexpr const char* FIRST_LINE = "kest-install record 1";
constexpr size_t READABLE_CHARS = 40;

uint64_t fnv1a(const std::string& text) {
    uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    return hash;
}

bool safe_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
           c == '_';
}

}  // namespace

std::string record_header(const std::string& host_dir) {
    return std::string(FIRST_LINE) + "\ndir " + host_dir + "\n";
}

std::string record_line(const std::string& name, bool added) {
    return (added ? "added " : "existed ") + name + "\n";
}

bool record_can_hold(const std::string& text) {
    if (text.empty()) return false;
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7F) return false;
    return true;
}

bool parse_record(std::span<const uint8_t> text, Record* out, std::string* problem) {
    *out = {};
    if (text.empty() || text.back() != '\n') {
        *problem = "it does not end with a whole line";
        return false;
    }
    size_t at = 0;
    uint32_t number = 0;
    while (at < text.size()) {
        size_t end = at;
        while (text[end] != '\n') ++end;
        const std::string line(text.begin() + static_cast<std::ptrdiff_t>(at),
                               text.begin() + static_cast<std::ptrdiff_t>(end));
        at = end + 1;
        ++number;
        const std::string where = "line " + std::to_string(number);
        if (number == 1) {
            if (line != FIRST_LINE) {
                *problem = "it does not start with \"" + std::string(FIRST_LINE) + "\"";
                return false;
            }
            continue;
        }
        if (number == 2) {
            if (!line.starts_with("dir /") || !record_can_hold(line)) {
                *problem = where + " does not name the install directory";
                return false;
            }
            out->dir = line.substr(4);
            continue;
        }
        bool added;
        std::string name;
        if (line.starts_with("added ")) {
            added = true;
            name = line.substr(6);
        } else if (line.starts_with("existed ")) {
            added = false;
            name = line.substr(8);
        } else {
            *problem = where + " is neither \"added\" nor \"existed\"";
            return false;
        }
        if (!record_can_hold(name) || !out->added.emplace(name, added).second) {
            *problem = where + (record_can_hold(name) ? " names a destination twice" : " names no destination");
            return false;
        }
    }
    if (number < 2) {
        *problem = "it does not name the install directory";
        return false;
    }
    return true;
}

bool record_directory(std::string* out, std::string* problem) {
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state != nullptr && state[0] == '/') {
        *out = std::string(state) + "/kest-install";
        return true;
    }
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] != '/') {
        *problem = "neither XDG_STATE_HOME nor HOME names a directory";
        return false;
    }
    *out = std::string(home) + "/.local/state/kest-install";
    return true;
}

std::string record_file_name(const std::string& host_dir) {
    // The last names, so that a person sees which directory it is for.
    std::string readable;
    for (size_t i = host_dir.size(); i > 0 && readable.size() < READABLE_CHARS; --i) {
        const char c = host_dir[i - 1];
        readable.insert(readable.begin(), safe_char(c) ? c : '_');
    }
    while (!readable.empty() && (readable.front() == '_' || readable.front() == '.')) readable.erase(0, 1);
    char hash[17];
    std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(fnv1a(host_dir)));
    return (readable.empty() ? std::string("root") : readable) + "-" + hash + ".record";
}

bool install_dir_host_path(const char* install_dir, std::string* out) {
    FilePath parsed;
    HostPath host;
    if (!parse_dos_path(install_dir, &parsed) || !resolve_path(parsed, &host) || !host.exists) return false;
    char canonical[PATH_MAX];
    if (realpath(host.path.c_str(), canonical) == nullptr) return false;
    *out = canonical;
    return true;
}
