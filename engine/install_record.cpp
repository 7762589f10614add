// SPDX-License-Identifier: GPL-2.0-or-later
#include "engine/install_record.h"

#include <cstring>

#include "state/installer_state.h"
#include "engine/path_text.h"
#include "engine/platform_record.h"

void destination_name(const InstallEntry& entry, std::span<char> out) {
    if (out.empty()) return;
    out[0] = '\0';
    if (is_directory_entry(entry)) {
        append_text(out, entry.source_path);
    } else {
        if (entry.dest_dir[0] != '\0') {
            append_text(out, entry.dest_dir);
            append_text(out, "\\");
        }
        append_text(out, entry_file_name(entry.source_path));
    }
    size_t length = strnlen(out.data(), out.size());
    while (length > 0 && out[length - 1] == ' ') out[--length] = '\0';
}

void note_destination(const InstallEntry& entry, bool existed) {
    char name[64];
    destination_name(entry, name);
    platform_note_destination(install_dir, name, existed);
}

bool added_by_earlier_run(const InstallEntry& entry) {
    char name[64];
    destination_name(entry, name);
    return platform_added_earlier(install_dir, name);
}
