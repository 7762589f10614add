// SPDX-License-Identifier: GPL-2.0-or-later
#include "engine/install_record.h"

#include <cstring>

#include "state/installer_state.h"
#include "engine/path_text.h"
#include "engine/platform_record.h"

// Turns manifest entries into destination names below install_dir and passes them to the platform
// layer, either as a note or as a question. The other functions here all get their names from
// destination_name, so notes and queries spell the same entry the same way.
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
    // Some manifest paths end in blanks: "datadisk/MMULTI.DAT  " has to be recorded as
    // "DATA\MMULTI.DAT".
    size_t length = strnlen(out.data(), out.size());
    while (length > 0 && out[length - 1] == ' ') out[--length] = '\0';
}

void note_destination(const InstallEntry& entry, bool existed) {
    char name[64];
    destination_name(entry, name);
    platform_note_destination(install_dir, name, existed);
}

void note_run_destinations() {
    static DestinationName names[MANIFEST_ENTRY_COUNT];
    uint16_t count = 0;
    for (uint16_t i = 0; i < MANIFEST_ENTRY_COUNT; ++i) {
        // Writing back to i makes the jump last: in French, 46 becomes 70 and the loop goes on
        // with 71 until the marker at 93.
        i = entry_in_language(i, current_language);
        if (is_end_marker(InstallManifest[i])) break;
        destination_name(InstallManifest[i], names[count]);
        ++count;
    }
    platform_note_run(install_dir, std::span<const DestinationName>(names, count));
}

bool added_by_earlier_run(const InstallEntry& entry) {
    char name[64];
    destination_name(entry, name);
    return platform_added_earlier(install_dir, name);
}

bool left_by_earlier_run(const InstallEntry& entry) {
    char name[64];
    destination_name(entry, name);
    return platform_as_left_earlier(install_dir, name);
}
