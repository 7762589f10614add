// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/disk_image/archive_module.h"

#include <array>
#include <cstring>
#include <span>

#include "host/disk_image/archive_volume.h"
#include "host/files/formatted.h"
#include "host/files/translation.h"
#include "host/module_loader.h"

namespace {

// Tells an archive by its first bytes without libarchive, and hands opening and reading to a
// module that is loaded on first need. The module's table is kept for later calls; a failed load
// is not, so the next call tries again.
const ArchiveModule* archive_module(std::string* why) {
    static const ArchiveModule* loaded = nullptr;
    if (loaded == nullptr)
        loaded = static_cast<const ArchiveModule*>(host_module_table("kest-archive", "KEST_ARCHIVE_MODULE",
                                                                     &KEST_ARCHIVE_MODULE, why));
    return loaded;
}

}  // namespace

bool looks_like_archive(const ByteSource& source) {
    std::array<uint8_t, 5> head{};
    // A zip archive starts with a file's header, or, when it is empty, with the end record.
    if (source_read(source, 0, std::span(head).first(4)) &&
        (std::memcmp(head.data(), "PK\x03\x04", 4) == 0 || std::memcmp(head.data(), "PK\x05\x06", 4) == 0))
        return true;
    // The ISO 9660 mark follows the type byte of the first descriptor in sector 16, at byte 32769.
    return source_read(source, 16 * 2048 + 1, head) && std::memcmp(head.data(), "CD001", 5) == 0;
}

bool open_archive_volume_loaded(const ByteSource& source, ImageVolume* volume, std::vector<uint32_t>* fat_images,
                                std::string* why) {
    std::string cause;
    const ArchiveModule* module = archive_module(&cause);
    if (module == nullptr) {
        *why = formatted(tr("ISO 9660 images and zip archives cannot be read: %s"), cause.c_str());
        return false;
    }
    return module->open_volume(source, volume, fat_images, why);
}

bool read_archive_file_loaded(const ImageVolume& volume, uint32_t node, std::vector<uint8_t>* out) {
    // The caller gets only false here, so the cause of a failed load is dropped.
    std::string cause;
    const ArchiveModule* module = archive_module(&cause);
    return module != nullptr && module->read_file(volume, node, out);
}
