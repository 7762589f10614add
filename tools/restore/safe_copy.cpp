// SPDX-License-Identifier: GPL-2.0-or-later
#include "tools/restore/safe_copy.h"

#include <strings.h>

#include <functional>
#include <vector>

#include "files/file_services.h"
#include "host/files/directories.h"
#include "host/files/formatted.h"
#include "host/files/translation.h"

namespace {

constexpr uint32_t CHUNK = 65536;

// Copies the open source into the open temporary file; "" or why not.
std::string copy_into(FileHandle source, FileHandle temporary) {
    static uint8_t buffer[CHUNK];
    for (;;) {
        const int32_t got = read_file(source, buffer, CHUNK);
        if (got < 0) return tr("the backup cannot be read");
        if (got == 0) break;
        const int32_t put = write_file(temporary, buffer, static_cast<uint32_t>(got));
        if (put < 0) return tr("the file cannot be written");
        if (put != got) return tr("the disk is full");
    }
    return "";
}

// The name `path` is listed under in its directory: on a file system that
// ignores case, a file found as MAIN.EXE may be main.exe, and a rename onto
// the name as asked would change it.
std::string listed_name(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return path;
    const std::string directory = slash == 0 ? "/" : path.substr(0, slash);
    const std::string name = path.substr(slash + 1);
    std::vector<std::string> names;
    if (!host_list_directory(directory, &names)) return path;
    std::string found;
    for (const std::string& listed : names) {
        if (listed == name) return path;
        if (found.empty() && strcasecmp(listed.c_str(), name.c_str()) == 0) found = listed;
    }
    return found.empty() ? path : path.substr(0, slash + 1) + found;
}

// Writes a new file under the temporary name with `fill`, flushes it and
// renames it over `to`; what is left of it goes on a failure.
bool replace_file(const std::string& to, const std::function<std::string(FileHandle)>& fill, std::string* why) {
    const std::string temporary = temporary_name(to);
    if (file_exists(temporary.c_str()) == 0 && delete_file(temporary.c_str()) != 0) {
        *why = formatted(tr("a file left by an earlier restore, %s, cannot be removed"), temporary.c_str());
        return false;
    }
    const FileHandle written = open_file(temporary.c_str(), OPEN_CREATE_NEW);
    if (written <= 0) {
        *why = tr("the file cannot be written");
        return false;
    }
    *why = fill(written);
    if (why->empty() && flush_file(written) != 0) *why = tr("the file cannot be written");
    const bool closed = close_file(written) == 0;
    if (why->empty() && !closed) *why = tr("the file cannot be written");
    if (why->empty() && rename_file(temporary.c_str(), listed_name(to).c_str()) != 0)
        *why = tr("the file cannot be replaced");
    if (why->empty()) return true;
    delete_file(temporary.c_str());
    return false;
}

}  // namespace

std::string temporary_name(const std::string& target) { return target + ".kest-restore"; }

bool safe_copy(const std::string& from, const std::string& to, std::string* why) {
    const FileHandle source = open_file(from.c_str(), OPEN_EXISTING);
    if (source <= 0) {
        *why = tr("the backup cannot be read");
        return false;
    }
    const bool done = replace_file(
        to, [&](FileHandle written) { return copy_into(source, written); }, why);
    close_file(source);
    return done;
}

bool safe_write(std::span<const uint8_t> bytes, const std::string& to, std::string* why) {
    return replace_file(
        to,
        [&](FileHandle written) {
            const int32_t put = write_file(written, bytes.data(), static_cast<uint32_t>(bytes.size()));
            if (put < 0) return std::string(tr("the file cannot be written"));
            return put == static_cast<int32_t>(bytes.size()) ? std::string() : std::string(tr("the disk is full"));
        },
        why);
}
