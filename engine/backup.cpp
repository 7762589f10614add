// SPDX-License-Identifier: GPL-2.0-or-later
#include "engine/backup.h"

#include <cstdio>
#include <cstring>

#include "state/installer_state.h"
#include "state/messages.h"
#include "engine/disk_space.h"
#include "engine/install_record.h"
#include "engine/install_report.h"
#include "engine/path_text.h"
#include "engine/platform_record.h"
#include "engine/restore_script.h"
#include "engine/same_content.h"
#include "engine/transfer_sizes.h"
#include "files/file_services.h"
#include "resources/resource_list.h"

namespace {

struct BackupPaths {
    char original[INSTALL_DIR_SIZE];
    char backup[INSTALL_DIR_SIZE];
    char temporary[INSTALL_DIR_SIZE];
};

void build_paths(const InstallEntry& entry, BackupPaths* paths) {
    *paths = {};
    const char* name = entry_file_name(entry.source_path);
    append_text(paths->original, install_dir);
    append_text(paths->original, "\\");
    if (entry.dest_dir[0] != '\0') {
        append_text(paths->original, entry.dest_dir);
        append_text(paths->original, "\\");
    }
    append_text(paths->original, name);

    char directory[INSTALL_DIR_SIZE] = {};
    append_text(directory, install_dir);
    append_text(directory, "\\");
    append_text(directory, BACKUP_DIRECTORY);
    append_text(directory, "\\");
    std::memcpy(paths->backup, directory, sizeof directory);
    append_text(paths->backup, name);
    std::memcpy(paths->temporary, directory, sizeof directory);
    append_text(paths->temporary, BACKUP_TEMPORARY);
}

// Copies the open original into the open temporary file and flushes it.
bool copy_into(FileHandle original, FileHandle temporary) {
    for (;;) {
        const int32_t got = read_file(original, B_SCREEN, COPY_CHUNK);
        if (drive_error_raised()) return false;
        if (got < 0) {
            report_file_error(MSG_READ_ERROR);
            return false;
        }
        if (got == 0) break;
        const int32_t put = write_file(temporary, B_SCREEN, static_cast<uint32_t>(got));
        if (drive_error_raised()) return false;
        if (put != got) {
            report_short_write(static_cast<uint32_t>(got - (put > 0 ? put : 0)));
            return false;
        }
    }
    if (flush_file(temporary) != 0 || drive_error_raised()) {
        report_unless_raised(MSG_WRITE_ERROR);
        return false;
    }
    return true;
}

// Writes the backup under the temporary name, then gives it its own name, so
// that the backup name never holds a partial copy.
bool save_copy(const BackupPaths& paths, const char* backup) {
    const FileHandle original = open_file(paths.original, OPEN_EXISTING);
    if (original <= 0 || drive_error_raised()) {
        if (original > 0) close_file(original);
        report_unless_raised(MSG_READ_ERROR);
        return false;
    }
    if (file_exists(paths.temporary) >= 0 && delete_file(paths.temporary) != 0) {
        close_file(original);
        report_unless_raised(MSG_WRITE_ERROR);
        return false;
    }
    const FileHandle temporary = open_file(paths.temporary, OPEN_CREATE_NEW);
    if (temporary <= 0 || drive_error_raised()) {
        if (temporary > 0) close_file(temporary);
        close_file(original);
        report_unless_raised(MSG_WRITE_ERROR);
        return false;
    }
    const bool copied = copy_into(original, temporary);
    const bool closed = close_file(temporary) == 0;
    close_file(original);
    if (!copied) return false;
    if (!closed || drive_error_raised() || rename_file(paths.temporary, backup) != 0 || drive_error_raised()) {
        report_unless_raised(MSG_WRITE_ERROR);
        return false;
    }
    return true;
}

bool save_original(const BackupPaths& paths) { return save_copy(paths, paths.backup); }

// Saves the destination as BACK_KES\NAME.~1 (.~2, ...), a name the script
// does not copy back; a copy an earlier run saved of the same bytes is
// enough. `unproven` picks what the user is told.
bool save_aside(const BackupPaths& paths, bool unproven) {
    constexpr uint16_t MOST_COPIES = 999;
    for (uint16_t n = 1; n <= MOST_COPIES; ++n) {
        char number[8];
        std::snprintf(number, sizeof number, ".~%u", static_cast<unsigned>(n));
        char copy[INSTALL_DIR_SIZE] = {};
        append_text(copy, paths.backup);
        append_text(copy, number);
        if (file_exists(copy) >= 0) {
            if (same_files(paths.original, copy)) return true;  // saved by an earlier run
            if (drive_error_raised()) return false;
            continue;
        }
        if (drive_error_raised() || !save_copy(paths, copy)) return false;
        platform_tell_kept_aside(paths.original, copy, unproven);
        return true;
    }
    report_file_error(MSG_WRITE_ERROR);
    return false;
}

// A file that is neither the saved original nor the data disk's (the game
// patched after a restore made by hand left BACK_KES behind) is saved too,
// under a name the script does not copy back: the first original stays the
// one restored, and the patched one is lost nowhere.
bool save_changed_file(const InstallEntry& entry, const BackupPaths& paths) {
    if (same_as_installed(entry, paths.original) || drive_error_raised()) return !drive_error_raised();
    if (same_files(paths.original, paths.backup) || drive_error_raised()) return !drive_error_raised();
    return save_aside(paths, false);
}

// A saved copy that cannot be read (no regular file, or one through a link
// leading out of the game) is no copy: the original must not be replaced.
bool readable(const char* path) {
    const FileHandle handle = open_file(path, OPEN_EXISTING);
    if (handle > 0) close_file(handle);
    if (handle > 0 && !drive_error_raised()) return true;
    report_unless_raised(MSG_READ_ERROR);
    return false;
}

}  // namespace

bool restored_by_wildcard(const InstallEntry& entry) {
    if (std::strcmp(entry.dest_dir, "DATA") != 0) return false;
    const char* name = entry_file_name(entry.source_path);
    size_t length = std::strlen(name);
    while (length > 0 && name[length - 1] == ' ') --length;
    if (length < 4) return false;
    const char* suffix = name + length - 4;
    return suffix[0] == '.' && (suffix[1] == 'D' || suffix[1] == 'd') && (suffix[2] == 'A' || suffix[2] == 'a') &&
           (suffix[3] == 'T' || suffix[3] == 't');
}

bool backup_original(const InstallEntry& entry, bool present) {
    if (!backup_enabled) return true;
    BackupPaths paths;
    build_paths(entry, &paths);

    const bool kept = file_exists(paths.backup) >= 0;
    if (drive_error_raised()) return false;
    if (kept && !readable(paths.backup)) return false;
    if (!kept) {
        if (!present) return true;  // new with the data disk: nothing to save
        // Already the data disk's own file (an earlier run installed it):
        // saving it would pass it off as the game's, and restoring would
        // write it back.
        const bool installed_already = same_as_installed(entry, paths.original);
        if (drive_error_raised()) return false;
        if (installed_already) return true;
        if (!save_original(paths)) return false;
    } else if (present && !save_changed_file(entry, paths)) {
        return false;
    }
    // The original is replaced only once the script brings it back.
    if (restored_by_wildcard(entry)) return restore_script_whole();
    return append_restore_line(paths.original, paths.backup);
}

bool keep_unproven_file(const InstallEntry& entry) {
    if (!backup_enabled) return true;
    if (left_by_earlier_run(entry)) return true;
    BackupPaths paths;
    build_paths(entry, &paths);
    // The data disk's bytes, whole or as far as a stopped write got: nothing
    // there that the data disk does not hold.
    const bool disks_own = beginning_of_installed(entry, paths.original);
    if (drive_error_raised()) return false;
    if (disks_own) return true;
    return save_aside(paths, true);
}
