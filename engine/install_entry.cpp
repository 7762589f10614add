// SPDX-License-Identifier: GPL-2.0-or-later
#include "engine/install_entry.h"

#include <cstring>

#include "state/installer_state.h"
#include "state/messages.h"
#include "engine/backup.h"
#include "engine/directory_entry.h"
#include "engine/install_record.h"
#include "engine/install_report.h"
#include "engine/manifest.h"
#include "engine/packed_install.h"
#include "engine/path_text.h"
#include "engine/plain_copy.h"
#include "files/file_services.h"

void build_dest_path(std::span<char> buffer) {
    const InstallEntry& entry = InstallManifest[entry_index];
    append_text(buffer, "\\");
    if (entry.dest_dir[0] != '\0') {
        append_text(buffer, entry.dest_dir);
        append_text(buffer, "\\");
    }
    const char* slash = std::strrchr(entry.source_path, '/');
    append_text(buffer, slash != nullptr ? slash : entry.source_path);
    for (char& c : buffer) {
        if (c == '\0') break;
        if (c == '\\') c = '/';
    }
}

void install_next_entry() {
    const InstallEntry& entry = InstallManifest[entry_index];
    if (is_end_marker(entry)) {
        InstallState = STATE_COMPLETE;
        install_complete = 1;
        return;
    }
    if (entry_index == 0) note_run_destinations();
    if (is_directory_entry(entry)) {
        install_directory_entry();
        return;
    }
    if (file_exists(entry.source_path) < 0) {
        report_file_error(MSG_CANT_FIND_FILE);
        return;
    }
    char destination[INSTALL_DIR_SIZE] = {};
    append_text(destination, install_dir);
    build_dest_path(destination);

    // An entry started again after a disk prompt keeps the backup it made,
    // and what was noted of it: its destination may be half written now.
    if (entry_index != last_backed_up_index) {
        const bool existed = file_exists(destination) >= 0;
        if (drive_error_raised()) return;
        note_destination(entry, existed);
        // What an earlier run added is never saved as the game's original
        // (a half-written file would be put back by a restore), but it is
        // installed over unsaved only where that run is known to have left
        // it: a run stopped before it wrote there leaves the name to anyone.
        const bool added_before = existed && added_by_earlier_run(entry);
        if (drive_error_raised()) return;
        if (!(added_before ? keep_unproven_file(entry) : backup_original(entry, existed))) return;
        last_backed_up_index = static_cast<int16_t>(entry_index);
    }
    if (entry.packed == 1) {
        install_packed(entry, destination);
    } else {
        install_plain(entry, destination);
    }
}
