// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/disk_image/open_image.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "host/disk_image/archive_module.h"
#include "host/disk_image/cue_sheet.h"
#include "host/disk_image/fat_boot_sector.h"
#include "host/disk_image/fat_volume.h"
#include "host/files/paths.h"
#include "host/files/formatted.h"
#include "host/files/translation.h"

namespace {

// A plain file of that name does not count. NO_NODE is ruled out first, because the child is then
// used as an index into the nodes.
bool holds_folder(const ImageVolume& v, uint32_t folder, const char* name) {
    const uint32_t child = image_child(v, folder, name);
    return child != NO_NODE && v.nodes[child].directory;
}

// Either folder is enough here, where holds_data_disk_folders() wants both. This looser test is
// applied to the root only.
bool holds_part(const ImageVolume& v, uint32_t folder) {
    return holds_folder(v, folder, "data") || holds_folder(v, folder, "datadisk");
}

bool open_fat(const ByteSource& source, ImageVolume* volume, std::string* why, FatVerdict* verdict) {
    FatLayout layout;
    ByteSource part;
    *verdict = find_fat_volume(source, &layout, &part, why);
    // A volume that is found but cannot be opened leaves FAT_FOUND in *verdict, so open_image()
    // keeps the reason already given.
    return *verdict == FAT_FOUND && open_fat_volume(part, layout, volume, why);
}

// An archive, or the one FAT image in it when the archive itself holds no data disk.
bool open_archive(const ByteSource& source, ImageVolume* volume, std::string* why) {
    std::vector<uint32_t> images;
    if (!open_archive_volume_loaded(source, volume, &images, why)) return false;
    // data_disk_folder() returns the root both when the data disk is there and when nothing was
    // found; holds_part() tells the two apart. With no inner image, or with several, the archive
    // itself stays the volume.
    if (data_disk_folder(*volume) != ROOT_NODE || holds_part(*volume, ROOT_NODE) || images.size() != 1)
        return true;
    // Both strings are copied now, because open_fat() below fills the same *volume that they come
    // from.
    const std::string outer = volume->kind;
    const std::string inner = volume->nodes[images[0]].name;
    std::vector<uint8_t> bytes;
    if (!read_archive_file_loaded(*volume, images[0], &bytes)) {
        *why = formatted(tr("damaged: %s cannot be read from the %s"), inner.c_str(), outer.c_str());
        return false;
    }
    FatVerdict verdict = FAT_NOT_FAT;
    // The inner image is read from memory, not through a descriptor. If it cannot be opened the
    // whole open fails; there is no return to the archive as the volume.
    if (!open_fat(memory_source(std::move(bytes)), volume, why, &verdict)) {
        *why = formatted(tr("%s in the %s: %s"), inner.c_str(), outer.c_str(), why->c_str());
        return false;
    }
    volume->kind += formatted(tr(" (%s in the %s)"), inner.c_str(), outer.c_str());
    return true;
}

bool regular_file_size(int fd, uint64_t* size) {
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return false;
    *size = static_cast<uint64_t>(info.st_size);
    return true;
}

std::string directory_of(const std::string& path) {
    const size_t slash = path.rfind('/');
    // "disk.cue" gives ".", "/disk.cue" gives "/", and "/cd/disk.cue" gives "/cd".
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// The track that a cue sheet names, as a source of 2048-byte sectors.
bool open_cue_track(const CueTrack& track, const std::string& cue_path, ByteSource* source, int* bin_fd,
                    std::string* why) {
    const std::string directory = directory_of(cue_path);
    std::string name = track.file;
    if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos) {
        // A path written on another machine: its last name, beside the sheet.
        const size_t cut = name.find_last_of("/\\");
        // "C:\CD\DISK.BIN" becomes "DISK.BIN".
        name = name.substr(cut + 1);
    }
    // The name in the sheet may differ in case from the one on disk, so the spelling found in the
    // directory is the one opened.
    const std::string found = find_in_directory(directory, name);
    const std::string bin = directory + "/" + (found.empty() ? name : found);
    *bin_fd = found.empty() ? -1 : open(bin.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    uint64_t size = 0;
    // Once opened, the descriptor stays in *bin_fd even when this or a later check fails, so the
    // caller must look at it after a false return too.
    if (*bin_fd < 0 || !regular_file_size(*bin_fd, &size)) {
        *why = formatted(found.empty() || errno == ENOENT ? tr("the cue sheet names %s, which is missing")
                                                          : tr("the cue sheet names %s, which cannot be read"),
                         track.file.c_str());
        return false;
    }
    const uint64_t sector_bytes = track.raw ? RAW_SECTOR_BYTES : USER_SECTOR_BYTES;
    const uint64_t start = track.start_sector * sector_bytes;
    // This also keeps the unsigned subtraction below from wrapping round.
    if (start >= size) {
        *why = formatted(tr("truncated: %s ends before its track starts"), bin.c_str());
        return false;
    }
    // The division drops an incomplete last sector: 5000 bytes of 2048-byte sectors give 2
    // sectors, a window of 4096 bytes.
    const uint64_t sectors = (size - start) / sector_bytes;
    *source = track.raw ? raw_sector_source(*bin_fd, start, sectors)
                        : source_window(file_source(*bin_fd, size), start, sectors * USER_SECTOR_BYTES);
    return true;
}

// The text of a small file that may be a cue sheet.
bool small_text(const ByteSource& source, std::string* text) {
    // The limit is tested before the text is allocated, so a large image is not read into memory
    // here.
    if (source.size > CUE_SHEET_MAX_BYTES) return false;
    text->assign(static_cast<size_t>(source.size), '\0');
    return source_read(source, 0, std::span(reinterpret_cast<uint8_t*>(text->data()), text->size()));
}

}  // namespace

bool holds_data_disk_folders(const ImageVolume& volume, uint32_t folder) {
    return holds_folder(volume, folder, "data") && holds_folder(volume, folder, "datadisk");
}

uint32_t data_disk_folder(const ImageVolume& volume) {
    if (holds_part(volume, ROOT_NODE)) return ROOT_NODE;
    uint32_t found = NO_NODE;
    for (const uint32_t child : volume.nodes[ROOT_NODE].children) {
        if (!volume.nodes[child].directory || !holds_data_disk_folders(volume, child)) continue;
        // Two candidates leave no single answer, so the root is returned and not whichever came
        // first.
        if (found != NO_NODE) return ROOT_NODE;
        found = child;
    }
    return found != NO_NODE ? found : ROOT_NODE;
}

// Each step may replace `source` for the next: a cue sheet by its track, then raw sectors by their
// user data. The archive and FAT checks therefore see the same kind of bytes whichever way the
// image was stored.
bool open_image(int fd, const std::string& path, ImageVolume* volume, int* bin_fd, std::string* why) {
    *bin_fd = -1;
    uint64_t size = 0;
    if (!regular_file_size(fd, &size)) {
        *why = tr("not a regular file");
        return false;
    }
    ByteSource source = file_source(fd, size);
    std::string text;
    CueTrack track;
    if (small_text(source, &text)) {
        const CueVerdict cue = parse_cue_sheet(text, &track, why);
        // Only a damaged sheet ends the open here. Small text that is no cue sheet goes on to be
        // tried as an image.
        if (cue == CUE_DAMAGED) return false;
        if (cue == CUE_FOUND && !open_cue_track(track, path, &source, bin_fd, why)) return false;
    }
    std::array<uint8_t, RAW_SECTOR_BYTES> first{};
    // The size is checked before a whole raw sector is read. Passing on source.base keeps the
    // start of a track that does not begin at the file's first byte.
    if (source.kind == SOURCE_FILE && source.size >= first.size() && source_read(source, 0, first) &&
        is_raw_mode1_sector(first))
        source = raw_sector_source(source.fd, source.base, source.size / RAW_SECTOR_BYTES);
    // This decision is final: an archive that fails to open is not tried as a FAT volume.
    if (looks_like_archive(source)) return open_archive(source, volume, why);
    FatVerdict verdict = FAT_NOT_FAT;
    if (open_fat(source, volume, why, &verdict)) return true;
    // Any other verdict already has a more exact reason in *why, which the general message would
    // hide.
    if (verdict == FAT_NOT_FAT)
        *why = source.size == 0 ? tr("an empty file, no disk image")
                                : tr("not a disk image or archive (no FAT boot sector, ISO 9660 volume, zip "
                                     "archive or cue sheet)");
    return false;
}
