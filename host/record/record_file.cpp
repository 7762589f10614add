// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/record/record_file.h"

#include <climits>
#include <cstdio>
#include <cstdlib>

#include "files/dos_path.h"
#include "host/files/paths.h"
#include "host/files/formatted.h"
#include "host/files/translation.h"

namespace {

// Writes and parses the text record of an installation, and works out where it is kept and under
// which name. A record is a heading, a dir line, then one line for each destination, and sum lines
// for destinations named earlier. The small builders give single lines, and parse_record reads
// them back in that order, stopping at the first bad line with a reason.
constexpr const char* FIRST_LINE = "kest-install record 2";
constexpr const char* FIRST_FORM = "kest-install record 1";  // without sums
constexpr size_t READABLE_CHARS = 40;

// 64-bit FNV-1a: each byte is mixed in by xor before the multiplication, which wraps modulo 2^64.
// Another hash here would give existing records other file names.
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

// "installed SIZE SHA256 NAME", for a name the record already holds.
bool parse_sum_line(const std::string& line, Record* out, std::string* problem) {
    // The caller passes only installed and saved lines, so whatever is not the first is the
    // second.
    const bool installed = line.starts_with("installed ");
    size_t at = line.find(' ') + 1;
    const size_t size_end = line.find(' ', at);
    // Only the first three spaces separate fields. The name is all that follows, so it may hold
    // spaces itself.
    const size_t sum_end = size_end == std::string::npos ? std::string::npos : line.find(' ', size_end + 1);
    if (sum_end == std::string::npos) {
        *problem = tr("does not give a size, a checksum and a name");
        return false;
    }
    // In "installed 120 SUM DATA" the size starts at 10 and size_end is 13, which gives "120".
    const std::string size_text = line.substr(at, size_end - at);
    FileSum sum;
    sum.sha256 = line.substr(size_end + 1, sum_end - size_end - 1);
    const std::string name = line.substr(sum_end + 1);
    // At most 15 digits: far above any file of the data disk, far below overflow.
    bool digits = !size_text.empty() && size_text.size() <= 15 && (size_text == "0" || size_text[0] != '0');
    for (char c : size_text) digits = digits && c >= '0' && c <= '9';
    if (!digits || !is_sha256_text(sum.sha256)) {
        *problem = tr("has a damaged size or checksum");
        return false;
    }
    // A sum needs its added or existed line first, so every name in the sum maps is also in added.
    if (!out->added.contains(name)) {
        *problem = tr("gives the sum of a destination not named before it");
        return false;
    }
    // "120" builds up as 1, 12, 120. The digits were checked above, so the subtraction cannot go
    // below zero.
    for (char c : size_text) sum.size = sum.size * 10 + static_cast<uint64_t>(c - '0');
    (installed ? out->installed : out->saved)[name] = sum;
    return true;
}

}  // namespace

std::string record_header(const std::string& host_dir) {
    return std::string(FIRST_LINE) + "\ndir " + host_dir + "\n";
}

std::string record_line(const std::string& name, bool added) {
    return (added ? "added " : "existed ") + name + "\n";
}

// kind has to be "installed" or "saved" for parse_record to accept the line.
std::string record_sum_line(const char* kind, const std::string& name, const FileSum& sum) {
    return std::string(kind) + " " + std::to_string(sum.size) + " " + sum.sha256 + " " + name + "\n";
}

// Control characters are refused because a newline inside a name would split its line in two.
// Bytes from 0x80 up pass, so UTF-8 names can be held.
bool record_can_hold(const std::string& text) {
    if (text.empty()) return false;
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7F) return false;
    return true;
}

bool parse_record(std::span<const uint8_t> text, Record* out, std::string* problem) {
    *out = {};
    // The scan for a line's end has no bound of its own and relies on this final newline. A record
    // cut off inside its last line is refused here too.
    if (text.empty() || text.back() != '\n') {
        *problem = tr("it does not end with a whole line");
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
        const std::string where = formatted(tr("line %u"), unsigned{number});
        if (number == 1) {
            // Both headings are accepted, and the lines below are parsed by the same rules for
            // either.
            if (line != FIRST_LINE && line != FIRST_FORM) {
                *problem = formatted(tr("it does not start with \"%s\""), FIRST_LINE);
                return false;
            }
            continue;
        }
        if (number == 2) {
            // The path must be absolute. Dropping four characters from "dir /srv/KEST" leaves
            // "/srv/KEST", with its slash.
            if (!line.starts_with("dir /") || !record_can_hold(line)) {
                *problem = formatted(tr("%s does not name the install directory"), where.c_str());
                return false;
            }
            out->dir = line.substr(4);
            continue;
        }
        if (line.starts_with("installed ") || line.starts_with("saved ")) {
            if (!parse_sum_line(line, out, problem)) {
                *problem = formatted(tr("%s %s"), where.c_str(), problem->c_str());
                return false;
            }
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
            *problem = formatted(tr("%s is neither \"added\", \"existed\", \"installed\" nor \"saved\""),
                                 where.c_str());
            return false;
        }
        // emplace leaves an existing entry alone and reports false, so a repeated name is an error
        // even when both lines agree. An empty name is turned away before it can be inserted.
        if (!record_can_hold(name) || !out->added.emplace(name, added).second) {
            *problem = formatted(record_can_hold(name) ? tr("%s names a destination twice")
                                                       : tr("%s names no destination"),
                                 where.c_str());
            return false;
        }
    }
    // A record with only its heading passes the loop without error and is caught here.
    if (number < 2) {
        *problem = tr("it does not name the install directory");
        return false;
    }
    return true;
}

bool record_directory(std::string* out, std::string* problem) {
    const char* state = std::getenv("XDG_STATE_HOME");
    // An unset, empty or relative value is passed over, and HOME is tried under the same rule.
    if (state != nullptr && state[0] == '/') {
        *out = std::string(state) + "/kest-install";
        return true;
    }
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] != '/') {
        *problem = tr("neither XDG_STATE_HOME nor HOME names a directory");
        return false;
    }
    *out = std::string(home) + "/.local/state/kest-install";
    return true;
}

std::string record_file_name(const std::string& host_dir) {
    // The last names, so that a person sees which directory it is for.
    std::string readable;
    // Reads backwards from the end, at most 40 characters, and puts each in front so that the
    // order is kept. "/srv/dos/KEST" becomes "_srv_dos_KEST", and the leading underscore is then
    // removed.
    for (size_t i = host_dir.size(); i > 0 && readable.size() < READABLE_CHARS; --i) {
        const char c = host_dir[i - 1];
        readable.insert(readable.begin(), safe_char(c) ? c : '_');
    }
    while (!readable.empty() && (readable.front() == '_' || readable.front() == '.')) readable.erase(0, 1);
    char hash[17];
    // The hash covers the whole path, so directories that share their last names still get
    // separate files. Sixteen digits and the terminator fill the 17 bytes.
    std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(fnv1a(host_dir)));
    return (readable.empty() ? std::string("root") : readable) + "-" + hash + ".record";
}

bool install_dir_host_path(const char* install_dir, std::string* out) {
    FilePath parsed;
    HostPath host;
    if (!parse_dos_path(install_dir, &parsed) || !resolve_path(parsed, &host) || !host.exists) return false;
    char canonical[PATH_MAX];
    // Links and dot parts are resolved, because record_file_name would hash two spellings of one
    // directory to different names.
    if (realpath(host.path.c_str(), canonical) == nullptr) return false;
    *out = canonical;
    return true;
}
