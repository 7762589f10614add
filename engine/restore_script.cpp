#include "engine/restore_script.h"

#include <cstdio>
#include <cstring>

#include "control/installer_state.h"
#include "control/messages.h"
#include "control/path_entry.h"
#include "engine/install_report.h"
#include "engine/path_text.h"
#include "files/drive_form.h"

FileHandle restore_script_handle = -1;

namespace {

constexpr const char* LINE_END = "\r\n";

// The install directory as the script names it: the form DOS can run where
// there is one (a host path typed for a place on a drive gets its drive form).
char script_dir[INSTALL_DIR_SIZE] = {};

void write_text(const char* text) {
    write_file(restore_script_handle, text, static_cast<uint32_t>(std::strlen(text)));
}

// A path built from install_dir, with the script's form of it in front.
void write_path(const char* path) {
    const size_t typed = std::strlen(install_dir);
    if (std::strncmp(path, install_dir, typed) == 0) {
        write_text(script_dir);
        path += typed;
    }
    write_text(path);
}

// Each part of the script reaches the disk before the installation goes on;
// without a script there is nothing to flush.
bool flush_script() {
    if (restore_script_handle <= 0) return true;
    if (flush_file(restore_script_handle) == 0 && !drive_error_raised()) return true;
    report_file_error(MSG_WRITE_ERROR);
    return false;
}

}  // namespace

void write_restore_header() {
    if (restore_script_handle > 0) close_file(restore_script_handle);
    last_backed_up_index = -1;

    char path[INSTALL_DIR_SIZE] = {};
    append_text(path, install_dir);
    append_text(path, "\\restkes.bat");
    restore_script_handle = open_file(path, OPEN_CREATE);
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

    write_text("COPY ");
    write_text(wildcard);
    write_text(data_dir);
    write_text(LINE_END);
    write_text(LINE_END);
    flush_script();
}

bool append_restore_line(const char* original_path, const char* backup_path) {
    write_text("COPY ");
    write_path(backup_path);
    write_text("  ");
    write_path(original_path);
    write_text(LINE_END);
    return flush_script();
}
