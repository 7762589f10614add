// SPDX-License-Identifier: GPL-2.0-or-later
#include "engine/plain_copy.h"

#include "state/installer_state.h"
#include "state/messages.h"
#include "engine/disk_space.h"
#include "engine/file_bars.h"
#include "engine/install_report.h"
#include "engine/transfer_sizes.h"
#include "files/file_services.h"
#include "resources/resource_list.h"
#include "screen/back_buffer.h"

namespace {

// Copies a file entry as it is, chunk by chunk through B_SCREEN, and draws the read and write bars
// on the way. install_plain opens the source, probes the destination, checks the room and only
// then creates the target; it closes what it opened on each way out. copy_chunks moves the data
// and reports failures through InstallState. finish_entry runs only after a full copy, so a failed
// entry stays the current one.
void finish_entry() {
    ++installed_count;
    ++entry_index;
}

// The chunk loop. Both files are open; they are closed by the caller.
// True when the whole source reached the disk.
bool copy_chunks(FileHandle source, FileHandle target, int32_t length) {
    int32_t read_total = 0;
    int32_t write_total = 0;
    for (;;) {
        present_frame();
        const int32_t got = read_file(source, B_SCREEN, COPY_CHUNK);
        read_total += got;
        // Tested before got, so an error raised during the read is neither taken for the end of
        // the file nor given another message.
        if (drive_error_raised()) return false;
        if (got == 0) break;
        if (got < 0) {
            InstallState = STATE_FILE_ERROR;
            error_message = message_text(MSG_READ_ERROR);
            return false;
        }
        draw_read_bar(bar_width(bar_steps(read_total, length)));
        const int32_t put = write_file(target, B_SCREEN, static_cast<uint32_t>(got));
        write_total += put;
        if (drive_error_raised()) return false;
        if (put != got) {
            // After a short write the room is checked first; the general write error is reported
            // only if this chunk would have fitted.
            if (room_for(static_cast<uint32_t>(got))) report_file_error(MSG_WRITE_ERROR);
            return false;
        }
        draw_write_bar(bar_width(bar_steps(write_total, length)));
    }
    // Written data may still be held in buffers, so the copy counts as complete only once the
    // flush succeeds.
    if (flush_file(target) != 0 || drive_error_raised()) {
        report_file_error(MSG_WRITE_ERROR);
        return false;
    }
    return true;
}

}  // namespace

void install_plain(const InstallEntry& entry, const char* destination) {
    const FileHandle source = open_file(entry.source_path, OPEN_EXISTING);
    if (source <= 0) {
        report_file_error(MSG_READ_ERROR);
        return;
    }
    file_exists(destination);  // a drive error on the destination shows here
    if (drive_error_raised()) {
        close_file(source);
        return;
    }
    const int32_t length = file_length(source);
    if (InstallState == STATE_INSERT_DISK || !room_for(static_cast<uint32_t>(length))) {
        close_file(source);
        return;
    }
    const FileHandle target = open_file(destination, OPEN_CREATE);
    if (target <= 0) {
        report_file_error(MSG_WRITE_ERROR);
        close_file(source);
        return;
    }
    // A handle can come back although the state asks for a disk, so both files have to be closed
    // here.
    if (InstallState == STATE_INSERT_DISK) {
        close_file(target);
        close_file(source);
        return;
    }
    const bool copied = copy_chunks(source, target, length);
    close_file(target);
    close_file(source);
    // The state is tested once more because the two closes come after the last test in
    // copy_chunks.
    if (copied && !drive_error_raised()) finish_entry();
}
