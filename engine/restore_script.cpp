// SPDX-License-Identifier: GPL-2.0-or-later
#include "engine/restore_script.h"

#include <cstdio>
#include <cstring>

#include "state/installer_state.h"
#include "state/messages.h"
#include "state/path_field.h"
#include "engine/disk_space.h"
#include "engine/install_report.h"
#include "engine/manifest.h"
#include "engine/path_text.h"
#include "files/drive_form.h"

FileHandle restore_script_handle = -1;

namespace {

constexpr const char* LINE_END = "\r\n";
// A path of the script: the script's form of the install directory (at most
// PATH_MAX_CHARS) followed by what the installer put behind install_dir.
constexpr uint32_t SCRIPT_PATH_SIZE = 2 * INSTALL_DIR_SIZE;
// The header and at most one line per manifest entry, each of two paths.
constexpr uint32_t SCRIPT_CAPACITY = (MANIFEST_ENTRY_COUNT + 1) * (2 * SCRIPT_PATH_SIZE + 16);

// The install directory as the script names it: the form DOS can run where
// there is one (a host path typed for a place on a drive gets its drive form).
char script_dir[INSTALL_DIR_SIZE] = {};

// Everything the script is meant to hold. A write that fails leaves the file
// with a broken line; the file is then written anew from this text, so that
// it never goes on from half a line.
char script_text[SCRIPT_CAPACITY + 1];  // with a NUL at script_length
uint32_t script_length = 0;
bool script_broken = false;  // the file does not hold script_text

// A path built from install_dir, with the script's form of it in front.
void script_form(const char* path, char (&out)[SCRIPT_PATH_SIZE]) {
    std::memset(out, 0, sizeof out);
    const size_t typed = std::strlen(install_dir);
    if (std::strncmp(path, install_dir, typed) == 0) {
        append_text(out, script_dir);
        path += typed;
    }
    append_text(out, path);
}

void script_path(char (&path)[INSTALL_DIR_SIZE]) {
    std::memset(path, 0, sizeof path);
    append_text(path, install_dir);
    append_text(path, "\\restkes.bat");
}

// Adds a piece to the text; false when it does not fit (it always does for
// the manifest's entries).
bool remember(const char* piece) {
    const auto length = static_cast<uint32_t>(std::strlen(piece));
    if (length > SCRIPT_CAPACITY - script_length) return false;
    std::memcpy(script_text + script_length, piece, length);
    script_length += length;
    script_text[script_length] = '\0';
    return true;
}

void forget_from(uint32_t length) {
    script_length = length;
    script_text[length] = '\0';
}

// One write that must go through whole; a short one is a full disk when the
// rest does not fit, else a write error.
bool write_whole(const char* bytes, uint32_t length) {
    const int32_t put = write_file(restore_script_handle, bytes, length);
    if (drive_error_raised()) return false;
    if (put == static_cast<int32_t>(length)) return true;
    report_short_write(length - static_cast<uint32_t>(put > 0 ? put : 0));
    return false;
}

// Each part of the script reaches the disk before the installation goes on.
bool flush_script() {
    if (flush_file(restore_script_handle) == 0 && !drive_error_raised()) return true;
    report_unless_raised(MSG_WRITE_ERROR);
    return false;
}

// Writes the pieces, one write each; the script is broken after a failure.
bool write_pieces(const char* const* pieces, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) {
        if (!write_whole(pieces[i], static_cast<uint32_t>(std::strlen(pieces[i])))) {
            script_broken = true;
            return false;
        }
    }
    script_broken = !flush_script();
    return !script_broken;
}

// Creates the script anew and writes the whole text in one go.
bool rewrite_script() {
    if (restore_script_handle > 0) close_file(restore_script_handle);
    char path[INSTALL_DIR_SIZE];
    script_path(path);
    restore_script_handle = open_file(path, OPEN_CREATE);
    if (restore_script_handle <= 0 || drive_error_raised()) {
        report_unless_raised(MSG_WRITE_ERROR);
        return false;
    }
    const char* const whole[] = {script_text};
    return write_pieces(whole, 1);
}

// Remembers the pieces and brings the file up to date with them. Pieces that
// did not reach the file are forgotten again: the entry that wrote them adds
// them anew when it is tried again.
bool add_to_script(const char* const* pieces, uint32_t count) {
    const uint32_t start = script_length;
    for (uint32_t i = 0; i < count; ++i) {
        if (!remember(pieces[i])) {
            forget_from(start);
            report_unless_raised(MSG_WRITE_ERROR);
            return false;
        }
    }
    bool written = true;
    if (script_broken) {
        written = rewrite_script();
    } else if (restore_script_handle > 0) {  // else none could be made: the run goes on without
        written = write_pieces(pieces, count);
    }
    if (!written) forget_from(start);
    return written;
}

}  // namespace

void write_restore_header() {
    if (restore_script_handle > 0) close_file(restore_script_handle);
    last_backed_up_index = -1;
    script_length = 0;
    script_text[0] = '\0';
    script_broken = false;

    char path[INSTALL_DIR_SIZE];
    script_path(path);
    restore_script_handle = open_file(path, OPEN_CREATE);
    // A drive error on the creation stands reported; the entries that need
    // the script make it once the user has put things right.
    if (restore_script_handle <= 0 && drive_error_raised()) script_broken = true;

    const bool on_a_drive = dos_form(install_dir, script_dir);
    // A form longer than any typed path would not leave room for the names
    // behind it: the path as typed names the same place.
    if (std::strlen(script_dir) > PATH_MAX_CHARS) {
        script_dir[0] = '\0';
        append_text(script_dir, install_dir);
    }
    if (!on_a_drive && restore_script_handle > 0) {
        std::fprintf(stderr, "kest-install: %s lies on no DOS drive: only kest-restore can carry out %s\n",
                     script_dir, path);
    }

    char wildcard[INSTALL_DIR_SIZE] = {};
    append_text(wildcard, script_dir);
    append_text(wildcard, "\\BACK_KES\\*.DAT ");
    char data_dir[INSTALL_DIR_SIZE] = {};
    append_text(data_dir, script_dir);
    append_text(data_dir, "\\DATA");

    const char* const pieces[] = {"COPY ", wildcard, data_dir, LINE_END, LINE_END};
    for (const char* piece : pieces) remember(piece);
    if (restore_script_handle > 0) write_pieces(pieces, 5);
}

bool restore_script_whole() {
    if (!script_broken) return true;
    if (drive_error_raised()) return false;
    return rewrite_script();
}

bool append_restore_line(const char* original_path, const char* backup_path) {
    char backup[SCRIPT_PATH_SIZE];
    char original[SCRIPT_PATH_SIZE];
    script_form(backup_path, backup);
    script_form(original_path, original);
    const char* const pieces[] = {"COPY ", backup, "  ", original, LINE_END};
    return add_to_script(pieces, 5);
}
