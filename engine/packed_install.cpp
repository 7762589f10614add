// SPDX-License-Identifier: GPL-2.0-or-later
#include "engine/packed_install.h"

#include <algorithm>

#include "state/installer_state.h"
#include "state/messages.h"
#include "engine/disk_space.h"
#include "engine/file_bars.h"
#include "engine/install_report.h"
#include "engine/transfer_sizes.h"
#include "files/file_services.h"
#include "resources/resource_list.h"
#include "rnc/rnc.h"
#include "screen/back_buffer.h"

namespace {

// Reads the open source into B_SCREEN; the number of bytes read, or -1.
int32_t read_slots(FileHandle source, int32_t length) {
    // position moves on by a whole slot whatever a read returned, while read_total counts the
    // bytes received; the two agree as long as only the last read is short.
    uint32_t position = 0;
    int32_t read_total = 0;
    int32_t previous = 0;
    for (;;) {
        // Nothing is written in this phase: the write bar is drawn at the width the read bar had
        // one pass earlier.
        draw_write_bar(bar_width(previous));
        const uint32_t room = B_SCREEN_SIZE - position;
        const int32_t got = read_file(source, B_SCREEN + position, std::min(PACKED_READ_CHUNK, room));
        // Tested before got, so that STATE_INSERT_DISK is not replaced by STATE_FILE_ERROR.
        if (InstallState == STATE_INSERT_DISK) return -1;
        if (got == 0) return read_total;
        if (got < 0) {
            InstallState = STATE_FILE_ERROR;
            return -1;
        }
        read_total += got;
        previous = bar_steps(read_total, length);
        draw_read_bar(bar_width(previous));
        position = std::min(position + PACKED_READ_CHUNK, B_SCREEN_SIZE);
        present_frame();
    }
}

// Whether the bytes read hold a packed file that unpacks inside B_SCREEN.
// The signature is tested, not the unpacked size: an empty file packs too.
bool fits_in_place(uint32_t read_total) {
    RncHeader header{};
    if (!read_rnc_header(B_SCREEN, read_total, &header)) return false;
    // The sums are made in 64 bits because a header can claim sizes near 4 GB, which would wrap to
    // a small number in 32. The leeway is the extra room that keeps the output from overtaking
    // packed data not yet read.
    return uint64_t{RNC_HEADER_SIZE} + header.packed_size <= B_SCREEN_SIZE &&
           uint64_t{header.unpacked_size} + header.leeway <= B_SCREEN_SIZE;
}

}  // namespace

// Probes, opens, measures, reads and then unpacks over the same buffer. Once the source is open,
// each way out closes it. An answer of -1 may come without an error state, for instance when the
// data is not packed, so the caller has to report it.
int32_t read_and_unpack(const InstallEntry& entry) {
    if (file_exists(entry.source_path) < 0) {
        if (InstallState != STATE_INSERT_DISK) InstallState = STATE_FILE_ERROR;
        return -1;
    }
    const FileHandle source = open_file(entry.source_path, OPEN_EXISTING);
    if (source <= 0) return -1;
    const int32_t length = file_length(source);
    if (InstallState == STATE_INSERT_DISK || length < 0) {
        close_file(source);
        return -1;
    }
    const int32_t read_total = read_slots(source, length);
    if (read_total < 0) {
        close_file(source);
        return -1;
    }
    present_frame();
    // Starts as failed, so data that does not pass the test below ends in -1 without being
    // unpacked.
    uint32_t size = RNC_FAILED;
    if (fits_in_place(static_cast<uint32_t>(read_total))) {
        size = unpack_rnc(B_SCREEN, static_cast<uint32_t>(read_total), B_SCREEN, B_SCREEN_SIZE);
    }
    close_file(source);
    if (InstallState == STATE_INSERT_DISK || size == RNC_FAILED) return -1;
    return static_cast<int32_t>(size);
}

// installed_count and entry_index move on only at the very end; after a failure entry_index still
// stands at this entry.
void install_packed(const InstallEntry& entry, const char* destination) {
    present_frame();
    const int32_t size = read_and_unpack(entry);
    // A size of 0 is an empty file and is installed like the others.
    if (size < 0) {
        report_file_error(MSG_READ_ERROR);
        return;
    }
    if (InstallState == STATE_INSERT_DISK) return;
    file_exists(destination);  // a drive error on the destination shows here
    if (drive_error_raised()) return;
    if (!room_for(static_cast<uint32_t>(size))) return;
    const FileHandle target = open_file(destination, OPEN_CREATE);
    if (target <= 0) {
        report_file_error(MSG_WRITE_ERROR);
        return;
    }
    const int32_t written = write_file(target, B_SCREEN, static_cast<uint32_t>(size));
    // The tests run in order, so the flush is tried only after a complete write.
    if (written != size || flush_file(target) != 0 || drive_error_raised()) report_file_error(MSG_WRITE_ERROR);
    close_file(target);
    // Tested again here to catch an error raised by the close as well.
    if (drive_error_raised()) return;
    ++installed_count;
    ++entry_index;
}
