// SPDX-License-Identifier: GPL-2.0-or-later
#include "engine/path_text.h"

#include <cstring>

// Joins path pieces in fixed buffers and finds the file name in a path; append_path_rest only
// settles the separator and leaves the bounded copy to append_text.
void append_text(std::span<char> buffer, const char* text) {
    if (buffer.empty()) return;
    size_t used = strnlen(buffer.data(), buffer.size() - 1);
    // One byte stays reserved for the NUL: 8 bytes holding "DATA" have room for 3 more characters.
    size_t room = buffer.size() - 1 - used;
    size_t length = std::min(std::strlen(text), room);
    std::memcpy(buffer.data() + used, text, length);
    buffer[used + length] = '\0';
}

const char* entry_file_name(const char* source_path) {
    const char* name = source_path;
    for (const char* c = source_path; *c != '\0'; ++c)
        if (*c == '/' || *c == '\\') name = c + 1;
    return name;
}

void append_path_rest(std::span<char> buffer, const char* rest) {
    const size_t length = strnlen(buffer.data(), buffer.size());
    if (length > 0 && (buffer[length - 1] == '\\' || buffer[length - 1] == '/'))
        while (*rest == '\\' || *rest == '/') ++rest;
    append_text(buffer, rest);
}
