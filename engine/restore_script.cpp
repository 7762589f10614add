#include "engine/restore_script.h"

#include <cstring>

#include "control/installer_state.h"
#include "control/messages.h"
#include "engine/install_report.h"
#include "engine/path_text.h"

FileHandle restore_script_handle = -1;

namespace {

constexpr const char* LINE_END = "\r\n";

void write_text(const char* text) {
    write_file(restore_script_handle, text, static_cast<uint32_t>(std::strlen(text)));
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

    char wildcard[INSTALL_DIR_SIZE] = {};
    append_text(wildcard, install_dir);
    append_text(wildcard, "\\BACK_KES\\*.DAT ");
    char data_dir[INSTALL_DIR_SIZE] = {};
    append_text(data_dir, install_dir);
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
    write_text(backup_path);
    write_text("  ");
    write_text(original_path);
    write_text(LINE_END);
    return flush_script();
}
