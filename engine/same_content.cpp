// SPDX-License-Identifier: GPL-2.0-or-later
#include "engine/same_content.h"

#include <algorithm>
#include <cstring>

#include "engine/install_report.h"
#include "engine/transfer_sizes.h"
#include "files/file_services.h"
#include "resources/resource_list.h"
#include "rnc/rnc.h"

namespace {

// The two files of one comparison, closed on every way out.
struct OpenPair {
    FileHandle source = -1;
    FileHandle installed = -1;
    ~OpenPair() {
        if (source > 0) close_file(source);
        if (installed > 0) close_file(installed);
    }
};

// Reads `count` bytes, or fewer only at the end of the file; -1 on failure.
int32_t read_exactly(FileHandle handle, uint8_t* into, uint32_t count) {
    const int32_t got = read_file(handle, into, count);
    return drive_error_raised() ? -1 : got;
}

// Compares the first `length` bytes of both files.
bool same_plain(const OpenPair& files, int32_t length) {
    uint8_t* source_chunk = B_SCREEN;
    uint8_t* installed_chunk = B_SCREEN + COPY_CHUNK;
    int32_t compared = 0;
    while (compared < length) {
        const uint32_t want = static_cast<uint32_t>(std::min<int32_t>(COPY_CHUNK, length - compared));
        const int32_t a = read_exactly(files.source, source_chunk, want);
        const int32_t b = read_exactly(files.installed, installed_chunk, want);
        if (a <= 0 || a != b || std::memcmp(source_chunk, installed_chunk, static_cast<size_t>(a)) != 0)
            return false;
        compared += a;
    }
    return true;
}

// The packed source's header has been read into B_SCREEN; the rest follows it
// and is unpacked in place, as the installation does. The installed file's
// `length` bytes are then compared in small pieces.
bool same_unpacked(const OpenPair& files, int32_t packed_length, const RncHeader& header, uint32_t length) {
    if (uint64_t{RNC_HEADER_SIZE} + header.packed_size > B_SCREEN_SIZE ||
        uint64_t{header.unpacked_size} + header.leeway > B_SCREEN_SIZE ||
        static_cast<uint32_t>(packed_length) > B_SCREEN_SIZE)
        return false;
    const uint32_t rest = static_cast<uint32_t>(packed_length) - RNC_HEADER_SIZE;
    if (read_exactly(files.source, B_SCREEN + RNC_HEADER_SIZE, rest) != static_cast<int32_t>(rest)) return false;
    const uint32_t size = unpack_rnc(B_SCREEN, static_cast<uint32_t>(packed_length), B_SCREEN, B_SCREEN_SIZE);
    if (size != header.unpacked_size) return false;
    static uint8_t piece[4096];
    for (uint32_t at = 0; at < length;) {
        const int32_t part = read_exactly(files.installed, piece, sizeof piece);
        if (part <= 0 || static_cast<uint32_t>(part) > length - at ||
            std::memcmp(piece, B_SCREEN + at, static_cast<size_t>(part)) != 0)
            return false;
        at += static_cast<uint32_t>(part);
    }
    return true;
}

// Whether the installed file holds what the entry installs, or with
// `beginning`, the first bytes of it (none, some or all).
bool matches_installed(const InstallEntry& entry, const char* destination, bool beginning) {
    OpenPair files;
    files.installed = open_file(destination, OPEN_EXISTING);
    if (files.installed <= 0 || drive_error_raised()) return false;
    const int32_t installed_length = file_length(files.installed);
    if (installed_length < 0 || drive_error_raised()) return false;
    files.source = open_file(entry.source_path, OPEN_EXISTING);
    if (files.source <= 0 || drive_error_raised()) return false;
    const int32_t source_length = file_length(files.source);
    if (source_length < 0 || drive_error_raised()) return false;
    const auto fits = [&](uint32_t whole) {
        const auto length = static_cast<uint32_t>(installed_length);
        return beginning ? length <= whole : length == whole;
    };
    if (entry.packed != 1)
        return fits(static_cast<uint32_t>(source_length)) && same_plain(files, installed_length);

    RncHeader header{};
    if (source_length < static_cast<int32_t>(RNC_HEADER_SIZE) ||
        read_exactly(files.source, B_SCREEN, RNC_HEADER_SIZE) != static_cast<int32_t>(RNC_HEADER_SIZE) ||
        !read_rnc_header(B_SCREEN, RNC_HEADER_SIZE, &header) || !fits(header.unpacked_size))
        return false;
    return same_unpacked(files, source_length, header, static_cast<uint32_t>(installed_length));
}

}  // namespace

bool same_as_installed(const InstallEntry& entry, const char* destination) {
    return matches_installed(entry, destination, false);
}

bool beginning_of_installed(const InstallEntry& entry, const char* destination) {
    return matches_installed(entry, destination, true);
}

bool same_files(const char* a, const char* b) {
    OpenPair files;
    files.source = open_file(a, OPEN_EXISTING);
    if (files.source <= 0 || drive_error_raised()) return false;
    files.installed = open_file(b, OPEN_EXISTING);
    if (files.installed <= 0 || drive_error_raised()) return false;
    const int32_t length = file_length(files.source);
    if (length < 0 || drive_error_raised() || file_length(files.installed) != length || drive_error_raised())
        return false;
    return same_plain(files, length);
}
