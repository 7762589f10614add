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
#include "files/file_services.h"

namespace {

constexpr const char* LINE_END = "\r\n";
// A path of the script: the script's form of the install directory (at most
// PATH_MAX_CHARS) followed by what the installer put behind install_dir, and
// the quotes around it.
constexpr uint32_t SCRIPT_PATH_SIZE = 2 * INSTALL_DIR_SIZE + 2;
// The header and at most one line per manifest entry, each of two paths.
constexpr uint32_t SCRIPT_CAPACITY = (MANIFEST_ENTRY_COUNT + 1) * (2 * SCRIPT_PATH_SIZE + 16);
// A script an earlier run left is read this far; the installer's own are smaller.
constexpr uint32_t EARLIER_SCRIPT_LIMIT = SCRIPT_CAPACITY;
// The name the script is written under before it replaces the one in place:
// beside it, and taken by no file of the game or the data disk.
constexpr const char* SCRIPT_TEMPORARY = "new-restkes.bat";

// The install directory as the script names it: the form DOS can run where
// there is one (a host path typed for a place on a drive gets its drive form).
char script_dir[INSTALL_DIR_SIZE] = {};

// Everything the script holds. It is written whole under the temporary name
// and put in place by a rename, so that the script on disk is at every moment
// the old one or the new one, and names every original saved so far.
char script_text[SCRIPT_CAPACITY + 1];  // with a NUL at script_length
uint32_t script_length = 0;
bool script_kept = false;    // this run keeps a script (it could be made)
bool script_broken = false;  // the file does not hold script_text

char earlier[EARLIER_SCRIPT_LIMIT + 1];

// A path built from install_dir, with the script's form of it in front, in
// quotes when it holds a blank, as DOS's COPY reads it.
void script_form(const char* path, char (&out)[SCRIPT_PATH_SIZE]) {
    char bare[SCRIPT_PATH_SIZE] = {};
    const size_t typed = std::strlen(install_dir);
    if (std::strncmp(path, install_dir, typed) == 0) {
        append_text(bare, script_dir);
        path += typed;
    }
    append_text(bare, path);
    std::memset(out, 0, sizeof out);
    const bool blank = std::strchr(bare, ' ') != nullptr;
    if (blank) append_text(out, "\"");
    append_text(out, bare);
    if (blank) append_text(out, "\"");
}

void path_in_dir(const char* name, char (&path)[INSTALL_DIR_SIZE]) {
    std::memset(path, 0, sizeof path);
    append_text(path, install_dir);
    append_text(path, "\\");
    append_text(path, name);
}

// Adds a piece to the text; false when it does not fit (it always does for
// the manifest's entries).
bool remember(const char* piece, uint32_t length) {
    if (length > SCRIPT_CAPACITY - script_length) return false;
    std::memcpy(script_text + script_length, piece, length);
    script_length += length;
    script_text[script_length] = '\0';
    return true;
}

bool remember(const char* piece) { return remember(piece, static_cast<uint32_t>(std::strlen(piece))); }

void forget_from(uint32_t length) {
    script_length = length;
    script_text[length] = '\0';
}

bool failed_write() {
    report_unless_raised(MSG_WRITE_ERROR);
    return false;
}

// One write that must go through whole; a short one is a full disk when the
// rest does not fit, else a write error.
bool write_whole(FileHandle handle, const char* bytes, uint32_t length) {
    const int32_t put = write_file(handle, bytes, length);
    if (drive_error_raised()) return false;
    if (put == static_cast<int32_t>(length)) return true;
    report_short_write(length - static_cast<uint32_t>(put > 0 ? put : 0));
    return false;
}

// Writes the whole text under the temporary name, flushed, and renames it
// over the script. `made` tells whether the temporary file could be created;
// when it could not, without a drive error, that is reported only when
// `must_make`.
bool replace_script(bool must_make, bool* made) {
    *made = false;
    script_broken = true;
    char temporary[INSTALL_DIR_SIZE];
    char path[INSTALL_DIR_SIZE];
    path_in_dir(SCRIPT_TEMPORARY, temporary);
    path_in_dir("restkes.bat", path);
    if (file_exists(temporary) >= 0 && delete_file(temporary) != 0) return failed_write();
    if (drive_error_raised()) return false;
    const FileHandle handle = open_file(temporary, OPEN_CREATE_NEW);
    if (handle <= 0 || drive_error_raised()) {
        if (handle > 0) close_file(handle);
        return must_make || drive_error_raised() ? failed_write() : false;
    }
    *made = true;
    bool written = write_whole(handle, script_text, script_length);
    if (written && (flush_file(handle) != 0 || drive_error_raised())) written = failed_write();
    const bool closed = close_file(handle) == 0 && !drive_error_raised();
    if (written && !closed) written = failed_write();
    if (written && (rename_file(temporary, path) != 0 || drive_error_raised())) written = failed_write();
    script_broken = !written;
    return written;
}

bool bring_script_up_to_date() {
    bool made;
    return replace_script(true, &made);
}

// The line that holds `at`, without its line end; `next` where the next begins.
uint32_t line_at(const char* text, uint32_t length, uint32_t at, uint32_t* next) {
    uint32_t end = at;
    while (end < length && text[end] != '\n') ++end;
    *next = end < length ? end + 1 : end;
    if (end > at && text[end - 1] == '\r') --end;
    return end - at;
}

// The first path of a COPY line, unquoted, into `out`; false for any other line.
bool copy_source(const char* line, uint32_t length, char (&out)[SCRIPT_PATH_SIZE]) {
    std::memset(out, 0, sizeof out);
    if (length < 6 || std::strncmp(line, "COPY ", 5) != 0) return false;
    uint32_t at = 5;
    while (at < length && line[at] == ' ') ++at;
    const bool quoted = at < length && line[at] == '"';
    if (quoted) ++at;
    uint32_t end = at;
    while (end < length && (quoted ? line[end] != '"' : line[end] != ' ')) ++end;
    if (end == at || end - at >= sizeof out) return false;
    std::memcpy(out, line + at, end - at);
    return true;
}

bool already_in_text(const char* line, uint32_t length) {
    for (uint32_t at = 0; at < script_length;) {
        uint32_t next;
        const uint32_t size = line_at(script_text, script_length, at, &next);
        if (size == length && std::memcmp(script_text + at, line, length) == 0) return true;
        at = next;
    }
    return false;
}

// The lines of the script an earlier run left whose saved files are still in
// BACK_KES come back: the originals they restore are the ones saved first.
void carry_over_earlier_lines() {
    char path[INSTALL_DIR_SIZE];
    path_in_dir("restkes.bat", path);
    if (file_exists(path) < 0 || drive_error_raised()) return;
    const FileHandle handle = open_file(path, OPEN_EXISTING);
    if (handle <= 0 || drive_error_raised()) {
        if (handle > 0) close_file(handle);
        return;
    }
    const int32_t got = read_file(handle, earlier, EARLIER_SCRIPT_LIMIT);
    close_file(handle);
    if (got <= 0 || drive_error_raised()) return;
    const auto length = static_cast<uint32_t>(got);
    for (uint32_t at = 0; at < length;) {
        uint32_t next;
        const uint32_t size = line_at(earlier, length, at, &next);
        const char* line = earlier + at;
        at = next;
        char source[SCRIPT_PATH_SIZE];
        if (!copy_source(line, size, source) || std::strpbrk(source, "*?") != nullptr ||
            already_in_text(line, size))
            continue;
        if (file_exists(source) < 0 || drive_error_raised()) continue;
        const uint32_t kept = script_length;
        if (!remember(line, size) || !remember(LINE_END)) forget_from(kept);
    }
}

}  // namespace

void write_restore_header() {
    last_backed_up_index = -1;
    script_length = 0;
    script_text[0] = '\0';
    script_broken = false;
    script_kept = true;

    char path[INSTALL_DIR_SIZE];
    path_in_dir("restkes.bat", path);
    const bool on_a_drive = dos_form(install_dir, script_dir);
    // A form longer than any typed path would not leave room for the names
    // behind it: the path as typed names the same place.
    if (std::strlen(script_dir) > PATH_MAX_CHARS) {
        script_dir[0] = '\0';
        append_text(script_dir, install_dir);
    }

    char wildcard_path[INSTALL_DIR_SIZE] = {};
    append_text(wildcard_path, install_dir);
    append_text(wildcard_path, "\\BACK_KES\\*.DAT");
    char data_path[INSTALL_DIR_SIZE] = {};
    append_text(data_path, install_dir);
    append_text(data_path, "\\DATA");
    char wildcard[SCRIPT_PATH_SIZE];
    char data_dir[SCRIPT_PATH_SIZE];
    script_form(wildcard_path, wildcard);
    script_form(data_path, data_dir);
    for (const char* piece : {"COPY ", static_cast<const char*>(wildcard), " ", static_cast<const char*>(data_dir),
                              LINE_END, LINE_END})
        remember(piece);
    carry_over_earlier_lines();
    if (drive_error_raised()) {
        script_broken = true;  // the entries that need the script write it once things are right
        return;
    }

    bool made;
    if (!replace_script(false, &made) && !made && !drive_error_raised()) {
        // A script that cannot be made at all is no error: the run goes on
        // without one, as DOS's did.
        script_kept = false;
        script_broken = false;
        return;
    }
    if (!on_a_drive && !script_broken) {
        std::fprintf(stderr, "kest-install: %s lies on no DOS drive: only kest-restore can carry out %s\n",
                     script_dir, path);
    }
}

bool restore_script_whole() {
    if (!script_broken) return true;
    if (drive_error_raised()) return false;
    return bring_script_up_to_date();
}

bool append_restore_line(const char* original_path, const char* backup_path) {
    char backup[SCRIPT_PATH_SIZE];
    char original[SCRIPT_PATH_SIZE];
    script_form(backup_path, backup);
    script_form(original_path, original);
    char line[2 * SCRIPT_PATH_SIZE + 8] = {};
    for (const char* piece : {"COPY ", static_cast<const char*>(backup), "  ", static_cast<const char*>(original)})
        append_text(line, piece);
    if (already_in_text(line, static_cast<uint32_t>(std::strlen(line)))) return restore_script_whole();
    const uint32_t start = script_length;
    if (!remember(line) || !remember(LINE_END)) {
        forget_from(start);
        return failed_write();
    }
    if (!script_kept) return true;  // none could be made: the run goes on without
    if (bring_script_up_to_date()) return true;
    // The entry that wrote the line adds it anew when it is tried again.
    forget_from(start);
    script_broken = true;
    return false;
}
