// SPDX-License-Identifier: GPL-2.0-or-later
#include "tools/restore/file_bytes.h"

#include "files/file_services.h"
#include "rnc/rnc.h"

bool read_whole_file(const std::string& path, std::vector<uint8_t>* out, uint32_t limit) {
    out->clear();
    const FileHandle handle = open_file(path.c_str(), OPEN_EXISTING);
    if (handle <= 0) return false;
    uint8_t block[65536];
    bool ok = true;
    for (;;) {
        const int32_t got = read_file(handle, block, sizeof block);
        // Checked before the block is appended, so `out` never outgrows `limit`; a file of exactly
        // `limit` bytes still passes. On failure `out` keeps the blocks read so far.
        if (got < 0 || out->size() + static_cast<uint32_t>(got) > limit) {
            ok = false;
            break;
        }
        if (got == 0) break;
        out->insert(out->end(), block, block + got);
    }
    close_file(handle);
    return ok;
}

bool installed_form(const std::string& path, bool packed, std::vector<uint8_t>* out) {
    std::vector<uint8_t> stored;
    if (!read_whole_file(path, &stored)) return false;
    if (!packed) {
        *out = std::move(stored);
        return true;
    }
    RncHeader header{};
    if (!read_rnc_header(stored.data(), static_cast<uint32_t>(stored.size()), &header)) return false;
    // Unpacking gets `leeway` bytes beyond the content: an unpacked size of 1000 with a leeway of
    // 20 makes a buffer of 1020, cut back to 1000 below. The sum is taken in size_t so that it
    // does not wrap at 32 bits.
    out->assign(size_t{header.unpacked_size} + header.leeway, 0);
    const uint32_t size = unpack_rnc(stored.data(), static_cast<uint32_t>(stored.size()), out->data(),
                                     static_cast<uint32_t>(out->size()));
    if (size != header.unpacked_size) return false;
    out->resize(size);
    return true;
}
