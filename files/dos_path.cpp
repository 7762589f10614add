// SPDX-License-Identifier: GPL-2.0-or-later
#include "files/dos_path.h"

#include <cstring>

#include "files/drive_state.h"

namespace {

// Turns a DOS path string into a FilePath in one pass from left to right. parse_dos_path settles
// the drive and the starting text, then append_components joins each remaining component to that
// text with '/'. The text serves as the result and as the stack that ".." pops, so a path relative
// to a drive's current directory must start from a copy of that directory.
bool is_separator(char c) { return c == '/' || c == '\\'; }

bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Drops the last component of a joined path.
void drop_last(char* text) {
    char* slash = std::strrchr(text, '/');
    if (slash != nullptr) {
        *slash = '\0';
    } else {
        // A single component has no '/' before it, so dropping it leaves the root; at the root the
        // text stays empty.
        text[0] = '\0';
    }
}

// Appends one component of `length` bytes; false when it does not fit.
bool append_component(char* text, const char* name, size_t length) {
    size_t used = std::strlen(text);
    // The '/' is counted only after existing text, and the test below adds the NUL: an empty text
    // takes 1023 bytes but not 1024.
    size_t extra = length + (used > 0 ? 1 : 0);
    if (used + extra + 1 > FILE_PATH_SIZE) return false;
    if (used > 0) text[used++] = '/';
    std::memcpy(text + used, name, length);
    text[used + length] = '\0';
    return true;
}

bool is_dot(const char* name, size_t length) { return length == 1 && name[0] == '.'; }

bool is_dot_dot(const char* name, size_t length) { return length == 2 && name[0] == '.' && name[1] == '.'; }

// Adds the components of `rest` to `out->text`, folding dots on a drive.
bool append_components(const char* rest, FilePath* out) {
    const char* p = rest;
    while (*p != '\0') {
        while (is_separator(*p)) ++p;
        const char* start = p;
        while (*p != '\0' && !is_separator(*p)) ++p;
        size_t length = static_cast<size_t>(p - start);
        while (length > 0 && start[length - 1] == ' ') --length;
        // A trailing separator or a component of blanks alone ends up here, so "A/  /B" gives
        // "A/B".
        if (length == 0) continue;
        if (out->drive != NO_DRIVE && is_dot(start, length)) continue;
        if (out->drive != NO_DRIVE && is_dot_dot(start, length)) {
            drop_last(out->text);
            continue;
        }
        if (!append_component(out->text, start, length)) return false;
    }
    return true;
}

}  // namespace

bool parse_dos_path(const char* path, FilePath* out) {
    out->drive = NO_DRIVE;
    out->absolute = false;
    out->text[0] = '\0';
    const char* rest = path;
    if (is_letter(path[0]) && path[1] == ':') {
        // Clearing bit 0x20 makes 'c' (0x63) into 'C' (0x43), so both cases give 2.
        out->drive = static_cast<int8_t>((path[0] & ~0x20) - 'A');
        rest = path + 2;
        out->absolute = true;
        if (!is_separator(rest[0])) {
            std::memcpy(out->text, drive_directory[out->drive], FILE_PATH_SIZE);
        }
    } else {
        out->absolute = is_separator(path[0]);
    }
    return append_components(rest, out);
}
