// SPDX-License-Identifier: GPL-2.0-or-later
#include "engine/entry_names.h"

#include <cstring>

#include "engine/manifest.h"

namespace {

// Every '/' of the text becomes '\', in place.
void to_backslashes(char* text) {
    for (; *text != '\0'; ++text)
        if (*text == '/') *text = '\\';
}

// Replaces `text` (the entry's source name) with its short name.
void entry_display_name(std::span<char> text, const InstallEntry& entry) {
    if (text.empty()) return;
    // The text has backslashes where source_path has slashes, but the exchange is one for one, so
    // an offset found here also holds in source_path.
    const char* last = std::strrchr(text.data(), '\\');
    const size_t p = last ? static_cast<size_t>(last - text.data()) : 0;
    // Room for both fields in full, the separator and a terminator, so the copies below cannot
    // overrun it.
    char name[sizeof entry.dest_dir + 1 + sizeof entry.source_path + 1] = {};
    const size_t source_len = strnlen(entry.source_path, sizeof entry.source_path);
    const size_t dest_len = strnlen(entry.dest_dir, sizeof entry.dest_dir);
    size_t n = 0;
    // A file with a destination directory shows that directory instead of its source one:
    // datadisk\MMULTI.DAT with DATA becomes DATA\MMULTI.DAT.
    if (dest_len != 0 && !is_directory_entry(entry)) {
        std::memcpy(name, entry.dest_dir, dest_len);
        n = dest_len;
        name[n++] = '\\';
        if (p + 1 < source_len) {
            std::memcpy(name + n, entry.source_path + p + 1, source_len - p - 1);
            n += source_len - p - 1;
        }
    } else if (p > 0) {
        if (p + 1 < source_len) {
            std::memcpy(name, entry.source_path + p + 1, source_len - p - 1);
            n = source_len - p - 1;
        }
    } else {
        std::memcpy(name, entry.source_path, source_len);
        n = source_len;
    }
    // Leaves one place for the terminator when the name is longer than the buffer.
    if (n >= text.size()) n = text.size() - 1;
    std::memcpy(text.data(), name, n);
    text[n] = '\0';
}

}  // namespace

void entry_source_name(uint16_t index, std::span<char, INSTALL_DIR_SIZE> name) {
    std::memset(name.data(), 0, name.size());
    std::memcpy(name.data(), InstallManifest[index].source_path, sizeof InstallManifest[index].source_path);
    to_backslashes(name.data());
}

void entry_shown_name(uint16_t index, std::span<char, INSTALL_DIR_SIZE> name) {
    // Has to come first: entry_display_name looks for the last backslash in the text this call
    // writes.
    entry_source_name(index, name);
    entry_display_name(name, InstallManifest[index]);
}
