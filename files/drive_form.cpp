// SPDX-License-Identifier: GPL-2.0-or-later
#include "files/drive_form.h"

#include <cstring>

#include "files/dos_path.h"
#include "files/platform_files.h"

namespace {

// Spells a path the way DOS names the place. dos_form copies the path into `out` first, so that
// text remains when the path starts with a drive letter or cannot be parsed or placed. Otherwise
// the place reported by the host is spelled out and copied over it.
void copy_text(std::span<char> out, const char* text) {
    if (out.empty()) return;
    // One byte is kept for the NUL: a span of 4 cuts "C:\GAMES" to "C:\".
    const size_t length = strnlen(text, out.size() - 1);
    std::memcpy(out.data(), text, length);
    out[length] = '\0';
}

}  // namespace

bool dos_form(const char* path, std::span<char> out) {
    copy_text(out, path);
    const bool lettered = ((path[0] | 0x20) >= 'a' && (path[0] | 0x20) <= 'z') && path[1] == ':';
    if (lettered) return true;
    FilePath parsed;
    FilePath place;
    if (!parse_dos_path(path, &parsed) || !platform_path_place(parsed, &place)) return false;
    // The 3 extra bytes hold "C:\"; the NUL is already counted in FILE_PATH_SIZE.
    char text[FILE_PATH_SIZE + 3] = {};
    if (place.drive == NO_DRIVE) {
        text[0] = '/';
        std::memcpy(text + 1, place.text, std::strlen(place.text) + 1);
    } else {
        text[0] = static_cast<char>('A' + place.drive);
        text[1] = ':';
        if (place.text[0] != '\0') {
            text[2] = '\\';
            std::memcpy(text + 3, place.text, std::strlen(place.text) + 1);
            for (char* c = text + 3; *c != '\0'; ++c)
                if (*c == '/') *c = '\\';
        }
    }
    copy_text(out, text);
    return place.drive != NO_DRIVE;
}
