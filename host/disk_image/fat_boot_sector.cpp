// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/disk_image/fat_boot_sector.h"
#include "host/files/formatted.h"
#include "host/files/translation.h"

#include <array>

namespace {

// Looks for a FAT volume in three places in turn: a parameter block in the first sector, a
// partition table there, and the media byte that starts the second sector. Each way fills a
// Parameters, which lay_out checks and turns into byte offsets, and found() then narrows the
// source to the volume's own bytes. The first place that looks like FAT decides: if its layout
// proves broken, that verdict is returned and the later places are not tried.
constexpr size_t BOOT_BYTES = 512;

// Little-endian, put together byte by byte, so neither alignment nor the host's byte order
// matters. The caller keeps at + 1 within the span.
uint16_t u16(std::span<const uint8_t> b, size_t at) { return static_cast<uint16_t>(b[at] | b[at + 1] << 8); }
uint32_t u32(std::span<const uint8_t> b, size_t at) {
    return static_cast<uint32_t>(b[at]) | static_cast<uint32_t>(b[at + 1]) << 8 |
           static_cast<uint32_t>(b[at + 2]) << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

// n & (n - 1) clears the lowest set bit, which leaves 0 only when there was just one; 0 itself
// needs its own test.
bool power_of_two(uint32_t n) { return n != 0 && (n & (n - 1)) == 0; }
bool media_byte(uint8_t m) { return m == 0xF0 || m >= 0xF8; }

struct Parameters {
    uint32_t bytes_per_sector, sectors_per_cluster, reserved, fats, root_entries, total, fat_sectors, root_cluster;
    bool fat32_fields;  // the 16-bit FAT size is 0: the FAT32 extension is there
};

// The fields of a parameter block when they are plausible at all.
bool read_parameters(std::span<const uint8_t> boot, Parameters* p) {
    // The fields are stored before they are judged, so *p is overwritten even when the result is
    // false.
    p->bytes_per_sector = u16(boot, 11);
    p->sectors_per_cluster = boot[13];
    p->reserved = u16(boot, 14);
    p->fats = boot[16];
    p->root_entries = u16(boot, 17);
    const uint16_t total16 = u16(boot, 19);
    // The 16-bit count is 0 when the volume needs the 32-bit one, and the FAT size below follows
    // the same pattern.
    p->total = total16 != 0 ? total16 : u32(boot, 32);
    const uint16_t fat16 = u16(boot, 22);
    p->fat32_fields = fat16 == 0;
    p->fat_sectors = fat16 != 0 ? fat16 : u32(boot, 36);
    p->root_cluster = p->fat32_fields ? u32(boot, 44) : 0;
    // lay_out divides by the sector and cluster sizes and relies on neither being 0. The upper
    // limits keep a cluster within 4096 * 128 bytes, 512 KiB, which fits 32 bits.
    return power_of_two(p->bytes_per_sector) && p->bytes_per_sector >= 512 && p->bytes_per_sector <= 4096 &&
           power_of_two(p->sectors_per_cluster) && p->sectors_per_cluster <= 128 && p->reserved >= 1 &&
           p->fats >= 1 && p->fats <= 4 && media_byte(boot[21]) && p->total != 0 && p->fat_sectors != 0;
}

// The layout that the parameters describe, checked against the image's size.
FatVerdict lay_out(const Parameters& p, uint64_t image_bytes, FatLayout* out, std::string* why) {
    // Held in 64 bits so that the products below cannot wrap.
    const uint64_t bps = p.bytes_per_sector;
    // Rounded up to whole sectors: 112 entries * 32 = 3584 bytes, 7 sectors of 512.
    const uint64_t root_sectors = (uint64_t{p.root_entries} * 32 + bps - 1) / bps;
    const uint64_t meta = p.reserved + uint64_t{p.fats} * p.fat_sectors + root_sectors;
    // Tested before the subtraction below, which is unsigned and would wrap.
    if (meta >= p.total) {
        *why = tr("the boot sector leaves no room for data");
        return FAT_DAMAGED;
    }
    // Sectors at the end that do not fill a cluster are left out of the count.
    const uint64_t clusters = (p.total - meta) / p.sectors_per_cluster;
    if (clusters == 0) {
        *why = tr("the boot sector leaves no room for data");
        return FAT_DAMAGED;
    }
    // As Linux and mtools tell them: FAT32 by its fields, FAT12 from FAT16 by
    // the count of clusters.
    out->bits = p.fat32_fields ? 32 : clusters < 4085 ? 12 : 16;
    // The highest cluster number is clusters + 1, so this limit keeps it at 0x0FFFFFF6, just below
    // the bad-cluster mark 0x0FFFFFF7.
    if (out->bits == 32 && clusters > 0x0FFFFFF5) {
        *why = tr("a broken boot sector (more clusters than FAT32 can number)");
        return FAT_DAMAGED;
    }
    // With 65524 clusters the highest number is 65525, 0xFFF5, still below FAT16's special values.
    if (out->bits == 16 && clusters >= 65525) {
        *why = tr("a broken boot sector (more clusters than FAT16 can number)");
        return FAT_DAMAGED;
    }
    if (out->bits != 32 && p.root_entries == 0) {
        *why = tr("a broken boot sector (no root directory)");
        return FAT_DAMAGED;
    }
    // The table's first two entries belong to no cluster; numbering starts at 2.
    const uint64_t entries = clusters + 2;
    // A FAT12 entry takes a byte and a half, rounded up for the table. The 360 KiB floppy has (720
    // - 12) / 2 = 354 clusters, so 356 entries and 534 bytes, which its two FAT sectors hold.
    const uint64_t needed = out->bits == 12 ? (entries * 3 + 1) / 2 : entries * (out->bits / 8);
    if (uint64_t{p.fat_sectors} * bps < needed) {
        *why = tr("the FAT is too small for the volume");
        return FAT_DAMAGED;
    }
    out->volume_bytes = uint64_t{p.total} * bps;
    // An image longer than its volume is accepted; only a shorter one is truncated. For a
    // partition, image_bytes is the partition's length.
    if (out->volume_bytes > image_bytes) {
        *why = formatted(tr("truncated: the volume is %llu bytes, the image %llu"),
                         static_cast<unsigned long long>(out->volume_bytes),
                         static_cast<unsigned long long>(image_bytes));
        return FAT_DAMAGED;
    }
    if (out->bits == 32 && (p.root_cluster < 2 || p.root_cluster >= entries)) {
        *why = tr("the root directory lies outside the volume");
        return FAT_DAMAGED;
    }
    out->bytes_per_sector = p.bytes_per_sector;
    out->cluster_bytes = p.bytes_per_sector * p.sectors_per_cluster;
    out->cluster_count = static_cast<uint32_t>(clusters);
    // The offsets count from the start of the volume, not of the image, so they fit the window
    // that found() hands out. This one points at the first copy of the FAT.
    out->fat_offset = p.reserved * bps;
    out->fat_bytes = uint64_t{p.fat_sectors} * bps;
    out->root_offset = (p.reserved + uint64_t{p.fats} * p.fat_sectors) * bps;
    out->root_entries = p.root_entries;
    out->root_cluster = p.root_cluster;
    out->data_offset = meta * bps;
    return FAT_FOUND;
}

// The DOS 1 floppies, by media byte: 160, 180, 320 and 360 KiB. Every later
// format came with a parameter block.
struct Floppy {
    uint8_t media;
    // Counted in sectors of 512 bytes, the size that floppy_parameters fills in.
    uint32_t sectors, sectors_per_cluster, root_entries, fat_sectors;
};
constexpr std::array<Floppy, 4> FLOPPIES = {{
    {0xFE, 320, 1, 64, 1},
    {0xFC, 360, 1, 64, 2},
    {0xFF, 640, 2, 112, 1},
    {0xFD, 720, 2, 112, 2},
}};

// The floppy of this media byte, when the image holds it.
bool floppy_parameters(uint8_t media, uint64_t image_bytes, Parameters* p) {
    // No media byte stands twice in the table, so at most one row fits. The image may be larger
    // than the floppy but not smaller.
    const Floppy* best = nullptr;
    for (const Floppy& f : FLOPPIES)
        if (f.media == media && uint64_t{f.sectors} * 512 <= image_bytes) best = &f;
    if (best == nullptr) return false;
    *p = Parameters{512,           best->sectors_per_cluster, 1, 2,    best->root_entries,
                    best->sectors, best->fat_sectors,         0, false};
    return true;
}

// The type only picks the partition; whether it is FAT12, FAT16 or FAT32 is settled by lay_out
// from the boot sector.
bool is_fat_partition_type(uint8_t type) {
    return type == 0x01 || type == 0x04 || type == 0x06 || type == 0x0B || type == 0x0C || type == 0x0E;
}

bool jump_instruction(std::span<const uint8_t> boot) {
    return (boot[0] == 0xEB && boot[2] == 0x90) || boot[0] == 0xE9;
}

bool boot_signature(std::span<const uint8_t> boot) { return boot[510] == 0x55 && boot[511] == 0xAA; }

// The layout must have passed lay_out first, since its volume_bytes sets the length of the window.
FatVerdict found(const ByteSource& source, uint64_t offset, FatLayout* layout, ByteSource* volume) {
    *volume = source_window(source, offset, layout->volume_bytes);
    return FAT_FOUND;
}

}  // namespace

FatVerdict find_fat_volume(const ByteSource& source, FatLayout* layout, ByteSource* volume, std::string* why) {
    // Two sectors: the first half is the boot sector, the second is read only when the DOS 1
    // floppies are tried.
    std::array<uint8_t, BOOT_BYTES * 2> start{};
    if (source.size < BOOT_BYTES || !source_read(source, 0, std::span(start).first(BOOT_BYTES)))
        return FAT_NOT_FAT;
    const std::span<const uint8_t> boot = std::span(start).first(BOOT_BYTES);
    Parameters p{};
    // The signature at the sector's end is not asked for here; plausible parameters are enough.
    if (read_parameters(boot, &p)) {
        const FatVerdict verdict = lay_out(p, source.size, layout, why);
        return verdict == FAT_FOUND ? found(source, 0, layout, volume) : verdict;
    }
    if (boot_signature(boot)) {
        for (uint32_t i = 0; i < 4; ++i) {
            // Four entries of 16 bytes, at 446, 462, 478 and 494, end at 510, where the signature
            // begins.
            const size_t entry = 446 + size_t{i} * 16;
            // Apart from its top bit the entry's first byte must be 0; an entry with anything else
            // there is skipped.
            if ((boot[entry] & 0x7F) != 0 || !is_fat_partition_type(boot[entry + 4])) continue;
            const uint64_t first = u32(boot, entry + 8);
            const uint64_t count = u32(boot, entry + 12);
            if (first == 0 || count == 0) continue;
            // Both values come from 32-bit fields but are added and multiplied in 64 bits, so a
            // huge entry cannot wrap round and pass.
            if ((first + count) * BOOT_BYTES > source.size) {
                *why = tr("truncated: the FAT partition ends past the end of the image");
                return FAT_DAMAGED;
            }
            // With the partition as its own source, lay_out measures the volume against the
            // partition and not the whole image.
            const ByteSource partition = source_window(source, first * BOOT_BYTES, count * BOOT_BYTES);
            std::array<uint8_t, BOOT_BYTES> inner{};
            if (!source_read(partition, 0, inner) || !read_parameters(inner, &p)) {
                *why = tr("the FAT partition's boot sector is broken");
                return FAT_DAMAGED;
            }
            const FatVerdict verdict = lay_out(p, partition.size, layout, why);
            return verdict == FAT_FOUND ? found(partition, 0, layout, volume) : verdict;
        }
    }
    // No parameter block: a DOS 1 disk names its format in the FAT's first
    // byte, followed by two bytes of 0xFF.
    if (source.size >= BOOT_BYTES * 2 && source_read(source, BOOT_BYTES, std::span(start).subspan(BOOT_BYTES)) &&
        start[BOOT_BYTES + 1] == 0xFF && start[BOOT_BYTES + 2] == 0xFF &&
        floppy_parameters(start[BOOT_BYTES], source.size, &p)) {
        const FatVerdict verdict = lay_out(p, source.size, layout, why);
        return verdict == FAT_FOUND ? found(source, 0, layout, volume) : verdict;
    }
    // Both signs are needed to call the image a damaged FAT volume; with one alone it counts as no
    // FAT at all.
    if (jump_instruction(boot) && boot_signature(boot)) {
        *why = tr("a broken boot sector (no valid parameter block)");
        return FAT_DAMAGED;
    }
    return FAT_NOT_FAT;
}
