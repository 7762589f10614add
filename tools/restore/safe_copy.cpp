// SPDX-License-Identifier: GPL-2.0-or-later
#include "tools/restore/safe_copy.h"

#include <cstdint>

#include "files/file_services.h"

namespace {

constexpr uint32_t CHUNK = 65536;

// Copies the open source into the open temporary file, flushed; "" or why not.
std::string copy_into(FileHandle source, FileHandle temporary) {
    static uint8_t buffer[CHUNK];
    for (;;) {
        const int32_t got = read_file(source, buffer, CHUNK);
        if (got < 0) return "the backup cannot be read";
        if (got == 0) break;
        const int32_t put = write_file(temporary, buffer, static_cast<uint32_t>(got));
        if (put < 0) return "the file cannot be written";
        if (put != got) return "the disk is full";
    }
    return flush_file(temporary) == 0 ? "" : "the file cannot be written";
}

}  // namespace

std::string temporary_name(const std::string& target) { return target + ".kest-restore"; }

bool safe_copy(const std::string& from, const std::string& to, std::string* why) {
    const std::string temporary = temporary_name(to);
    if (file_exists(temporary.c_str()) == 0 && delete_file(temporary.c_str()) != 0) {
        *why = "a file left by an earlier restore, " + temporary + ", cannot be removed";
        return false;
    }
    const FileHandle source = open_file(from.c_str(), OPEN_EXISTING);
    if (source <= 0) {
        *why = "the backup cannot be read";
        return false;
    }
    const FileHandle written = open_file(temporary.c_str(), OPEN_CREATE);
    if (written <= 0) {
        close_file(source);
        *why = "the file cannot be written";
        return false;
    }
    *why = copy_into(source, written);
    const bool closed = close_file(written) == 0;
    close_file(source);
    if (why->empty() && !closed) *why = "the file cannot be written";
    if (why->empty() && rename_file(temporary.c_str(), to.c_str()) != 0) *why = "the file cannot be replaced";
    if (why->empty()) return true;
    delete_file(temporary.c_str());
    return false;
}
