// SPDX-License-Identifier: GPL-2.0-or-later
#include "engine/directory_entry.h"

#include "state/installer_state.h"
#include "state/messages.h"
#include "engine/file_bars.h"
#include "engine/install_record.h"
#include "engine/install_report.h"
#include "engine/manifest.h"
#include "engine/path_text.h"
#include "files/file_services.h"
#include "screen/back_buffer.h"

void install_directory_entry() {
    const InstallEntry& entry = InstallManifest[entry_index];
    char path[INSTALL_DIR_SIZE] = {};
    append_text(path, install_dir);
    append_text(path, "\\");
    append_text(path, entry.source_path);

    // A plain file of that name counts as present too; the handler's report,
    // if any, is overruled by the directory step's own outcome.
    const bool existed = file_exists(path) >= 0;
    if (!drive_error_raised()) note_destination(entry, existed);
    if (!existed && make_directory(path) != 0) {
        error_message = message_text(MSG_CANNOT_CREATE_DIR);
        InstallState = STATE_FILE_ERROR;
        return;
    }
    ++installed_count;
    ++entry_index;
    draw_read_bar(FULL_BAR_WIDTH);
    draw_write_bar(FULL_BAR_WIDTH);
    present_frame();
}
