// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/disk_image/archive_volume.h"

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "host/disk_image/fat_boot_sector.h"
#include "host/files/formatted.h"
#include "host/files/translation.h"

namespace {

// Turns an ISO 9660 image or a zip archive into a tree of ImageNodes and reads single files out of
// it again, both through libarchive. Callbacks feed libarchive from a ByteSource, with a Reading
// holding the position. Opening walks the entries once, reads their data, and notes each file's
// size and its place in the order of entries. A stream later starts a fresh Reading and walks to
// that same place, so both walks must count entries alike. Each start_reading needs a
// stop_reading, also when it failed.
constexpr size_t BLOCK_BYTES = 65536;
// Entries that are passed over, such as links, count towards this limit too.
constexpr uint32_t MOST_ENTRIES = 100000;
// At most this much of each file's start is kept to tell whether it is a FAT image; the rest is
// only counted.
constexpr size_t SNIFF_BYTES = 65536;

// What libarchive reads through: the image's bytes from a position.
struct Reading {
    archive* handle = nullptr;
    ByteSource source;
    uint64_t position = 0;
    // libarchive gets a pointer into this block, not a copy, so the block must stay as it is until
    // the next read.
    std::vector<uint8_t> block = std::vector<uint8_t>(BLOCK_BYTES);
};

// Gives the number of bytes, 0 at the end of the image, or -1 for a failed read.
la_ssize_t read_callback(archive*, void* data, const void** buffer) {
    auto* r = static_cast<Reading*>(data);
    const int64_t got = source_read_some(r->source, r->position, r->block);
    if (got < 0) return -1;
    r->position += static_cast<uint64_t>(got);
    *buffer = r->block.data();
    return got;
}

// Gives the new position from the start. With a size of 1000, an offset of -22 from the end leads
// to 978. A position past the end is accepted; the next read there gives 0.
la_int64_t seek_callback(archive*, void* data, la_int64_t offset, int whence) {
    auto* r = static_cast<Reading*>(data);
    const int64_t base = whence == SEEK_SET   ? 0
                         : whence == SEEK_CUR ? static_cast<int64_t>(r->position)
                                              : static_cast<int64_t>(r->source.size);
    const int64_t to = base + offset;
    if (to < 0) return ARCHIVE_FATAL;
    r->position = static_cast<uint64_t>(to);
    return to;
}

// Goes no further than the end and reports how far it went: at 900 of 1000 bytes, a request for
// 300 moves 100. A negative request moves nothing.
la_int64_t skip_callback(archive*, void* data, la_int64_t request) {
    auto* r = static_cast<Reading*>(data);
    const uint64_t left = r->source.size > r->position ? r->source.size - r->position : 0;
    const uint64_t step = std::min<uint64_t>(left, static_cast<uint64_t>(std::max<la_int64_t>(request, 0)));
    r->position += step;
    return static_cast<la_int64_t>(step);
}

// Only the two formats named here are accepted. After a failure the handle is kept, so that the
// caller can still fetch the error text before it calls stop_reading.
bool start_reading(const ByteSource& source, Reading* r) {
    r->source = source;
    r->position = 0;
    r->handle = archive_read_new();
    if (r->handle == nullptr) return false;
    archive_read_support_format_iso9660(r->handle);
    // This zip reader starts from the directory at the archive's end, so it needs the seek
    // callback.
    archive_read_support_format_zip_seekable(r->handle);
    archive_read_set_read_callback(r->handle, read_callback);
    archive_read_set_seek_callback(r->handle, seek_callback);
    archive_read_set_skip_callback(r->handle, skip_callback);
    // libarchive keeps this pointer, so the Reading must not move or go away while the handle is
    // open.
    archive_read_set_callback_data(r->handle, r);
    return archive_read_open1(r->handle) == ARCHIVE_OK;
}

void stop_reading(Reading* r) {
    if (r->handle != nullptr) archive_read_free(r->handle);
    r->handle = nullptr;
}

// The text is copied because libarchive's own goes away with the handle.
std::string archive_error(archive* a, const char* otherwise) {
    const char* text = a != nullptr ? archive_error_string(a) : nullptr;
    return text != nullptr ? std::string(text) : std::string(otherwise);
}

// The node of the folder at `parts`, made where missing; NO_NODE where a file
// stands in the way.
uint32_t folder_node(ImageVolume* v, const std::vector<std::string>& parts, size_t count) {
    uint32_t node = ROOT_NODE;
    for (size_t i = 0; i < count; ++i) {
        uint32_t child = NO_NODE;
        for (const uint32_t c : v->nodes[node].children)
            if (v->nodes[c].name == parts[i]) child = c;
        if (child == NO_NODE) {
            // The new node's index is the length before push_back. Nodes are named by index
            // throughout, as push_back may move them all and leave a reference dangling.
            child = static_cast<uint32_t>(v->nodes.size());
            ImageNode folder;
            folder.name = parts[i];
            folder.directory = true;
            v->nodes.push_back(std::move(folder));
            v->nodes[node].children.push_back(child);
        }
        if (!v->nodes[child].directory) return NO_NODE;
        node = child;
    }
    return node;
}

// The names of a path, without "." and empty ones; false for "..", which
// would lead out of the archive.
bool split_path(const char* path, std::vector<std::string>* parts) {
    parts->clear();
    const std::string text = path;
    size_t at = 0;
    // The `<=` lets the empty piece after a last slash come round and be passed over. "./a//b/"
    // gives "a" and "b".
    while (at <= text.size()) {
        size_t end = text.find('/', at);
        if (end == std::string::npos) end = text.size();
        const std::string name = text.substr(at, end - at);
        at = end + 1;
        if (name.empty() || name == ".") continue;
        // A name with a backslash in it is refused just as ".." is.
        if (name == ".." || name.find('\\') != std::string::npos) return false;
        parts->push_back(name);
    }
    return true;
}

// The entry's data, read through; its size, and its first bytes in *start.
bool read_through(archive* a, uint64_t* size, std::vector<uint8_t>* start) {
    // Reading to the end is the check itself: data that libarchive cannot read shows up here, at
    // opening.
    std::array<uint8_t, 16384> block{};
    *size = 0;
    start->clear();
    for (;;) {
        const la_ssize_t got = archive_read_data(a, block.data(), block.size());
        if (got < 0) return false;
        if (got == 0) return true;
        const size_t n = static_cast<size_t>(got);
        if (start->size() < SNIFF_BYTES)
            start->insert(start->end(), block.begin(), block.begin() + std::min(n, SNIFF_BYTES - start->size()));
        *size += n;
    }
}

bool is_fat_image(std::vector<uint8_t> start, uint64_t size) {
    if (size > INNER_IMAGE_MAX_BYTES) return false;
    ByteSource sniffed = memory_source(std::move(start));
    sniffed.size = size;  // reads past the first bytes fail, and that is enough to tell
    FatLayout layout;
    ByteSource volume;
    std::string why;
    return find_fat_volume(sniffed, &layout, &volume, &why) != FAT_NOT_FAT;
}

// Lives on the heap, so that the Reading keeps its address while libarchive points to it.
// ImageStream::archive holds it until close_stream deletes it.
struct ArchiveStream {
    Reading reading;
    uint64_t left = 0;
};

// There is no direct way to an entry, so this walks the headers from the start, and a late entry
// costs more. After a failure s->archive is set all the same, so close_stream must still be
// called. The volume must outlive the stream.
bool open_stream(const ImageVolume& v, uint32_t node, ImageStream* s) {
    auto* stream = new ArchiveStream;
    s->volume = &v;
    s->node = node;
    s->position = 0;
    s->archive = stream;
    if (!start_reading(v.source, &stream->reading)) return false;
    archive_entry* entry = nullptr;
    // Counts every header, also those that open_archive_volume passed over, or `entry` would mean
    // another file.
    for (uint32_t index = 0;; ++index) {
        if (archive_read_next_header(stream->reading.handle, &entry) < ARCHIVE_WARN) return false;
        if (index == v.nodes[node].entry) break;
    }
    stream->left = v.nodes[node].size;
    return true;
}

// The file ends where it ended when the archive was opened: an archive that
// gives more or less now has changed, and that is a failed read.
bool read_stream(ImageStream* s, std::span<uint8_t> buffer, uint32_t* done) {
    auto* stream = static_cast<ArchiveStream*>(s->archive);
    *done = 0;
    if (stream == nullptr || stream->reading.handle == nullptr) return false;
    // With 10 bytes left and a buffer of 16, 10 are read. The next call wants none and succeeds
    // with *done at 0, which is how the end of the file shows.
    const size_t wanted = static_cast<size_t>(std::min<uint64_t>(buffer.size(), stream->left));
    while (*done < wanted) {
        const la_ssize_t got = archive_read_data(stream->reading.handle, buffer.data() + *done, wanted - *done);
        if (got <= 0) return false;
        *done += static_cast<uint32_t>(got);
    }
    stream->left -= wanted;
    s->position += wanted;
    return true;
}

// Works after a failed open too, and a second call finds nothing to do.
void close_stream(ImageStream* s) {
    auto* stream = static_cast<ArchiveStream*>(s->archive);
    if (stream != nullptr) stop_reading(&stream->reading);
    delete stream;
    s->archive = nullptr;
}

// libarchive reads a whole directory of an ISO 9660 image at once, in a
// buffer as large as the directory says it is, and trusts it to lie within
// the volume that the descriptors state: a volume larger than the image
// would let a few bytes ask for gigabytes.
bool iso_volume_fits(const ByteSource& source, std::string* why) {
    constexpr uint64_t SECTOR = 2048;
    for (uint64_t sector = 16; sector < 16 + 64; ++sector) {
        // 136 bytes reach past the last field used, the block size at 128 and 129.
        std::array<uint8_t, 136> d{};
        if (!source_read(source, sector * SECTOR, d)) break;
        // The list ends at type 255 or at a sector without the mark. What was seen until then
        // fitted, and the rest is left to libarchive.
        if (std::memcmp(d.data() + 1, "CD001", 5) != 0 || d[0] == 255) break;
        if (d[0] != 1 && d[0] != 2) continue;  // boot records and partitions state no volume size
        // Both numbers are put together from their low byte up: 0, 1, 0, 0 gives 256 blocks, which
        // at 2048 bytes each make 524288. A 32-bit count times a 16-bit size cannot overflow 64
        // bits.
        const uint64_t blocks = d[80] | uint64_t{d[81]} << 8 | uint64_t{d[82]} << 16 | uint64_t{d[83]} << 24;
        const uint64_t block_bytes = d[128] | uint64_t{d[129]} << 8;
        if (blocks * block_bytes > source.size) {
            const unsigned long long volume_bytes = blocks * block_bytes;
            const unsigned long long image_bytes = source.size;
            *why = formatted(tr("truncated: the ISO 9660 volume is %llu bytes, the image %llu"), volume_bytes,
                             image_bytes);
            return false;
        }
    }
    return true;
}

}  // namespace

const VolumeReader ARCHIVE_READER = {open_stream, read_stream, close_stream};

// Fills the tree in one pass and stops at the first fault. After false, *volume may hold the part
// built so far.
bool open_archive_volume(const ByteSource& source, ImageVolume* volume, std::vector<uint32_t>* fat_images,
                         std::string* why) {
    volume->reader = &ARCHIVE_READER;
    volume->source = source;
    volume->nodes.assign(1, ImageNode{});
    volume->nodes[ROOT_NODE].directory = true;
    fat_images->clear();
    std::array<uint8_t, 2> head{};
    const bool zip = source_read(source, 0, head) && head[0] == 'P' && head[1] == 'K';
    if (!zip && !iso_volume_fits(source, why)) return false;
    Reading r;
    if (!start_reading(source, &r)) {
        *why = formatted(tr("damaged: %s"),
                         archive_error(r.handle, tr("not an archive libarchive can read")).c_str());
        stop_reading(&r);
        return false;
    }
    volume->kind = zip ? tr("zip archive") : tr("ISO 9660 image");
    std::vector<std::string> parts;
    std::vector<uint8_t> start;
    bool ok = true;
    for (uint32_t index = 0; ok; ++index) {
        archive_entry* entry = nullptr;
        const int status = archive_read_next_header(r.handle, &entry);
        if (status == ARCHIVE_EOF) break;
        // An entry that libarchive only warns about is still taken.
        if (status < ARCHIVE_WARN) {
            *why = formatted(tr("damaged: %s"), archive_error(r.handle, tr("an entry cannot be read")).c_str());
            ok = false;
            break;
        }
        if (index >= MOST_ENTRIES) {
            *why = tr("more than 100000 entries");
            ok = false;
            break;
        }
        const char* path = archive_entry_pathname(entry);
        // The plain name can be null when it cannot be put into the locale's character set; the
        // UTF-8 form is tried then.
        if (path == nullptr) path = archive_entry_pathname_utf8(entry);
        const mode_t type = archive_entry_filetype(entry);
        // Links, devices and the like get no node, but have used up an index.
        if (path == nullptr || (type != AE_IFREG && type != AE_IFDIR)) continue;
        if (!split_path(path, &parts)) {
            *why = formatted(tr("damaged: the entry %s names a place outside the archive"), path);
            ok = false;
            break;
        }
        if (parts.empty()) continue;
        if (archive_entry_is_encrypted(entry) != 0) {
            *why = formatted(tr("the entry %s is encrypted"), path);
            ok = false;
            break;
        }
        // A folder's path is made whole, a file's without its last name: "a/b.txt" makes or finds
        // only "a".
        const uint32_t folder = folder_node(volume, parts, type == AE_IFDIR ? parts.size() : parts.size() - 1);
        if (folder == NO_NODE) {
            *why = formatted(tr("damaged: %s lies in a file"), path);
            ok = false;
            break;
        }
        if (type == AE_IFDIR) continue;
        // Only a name that is the same byte for byte counts as given twice, whatever else
        // image_child takes as a match.
        if (image_child(*volume, folder, parts.back()) != NO_NODE &&
            volume->nodes[image_child(*volume, folder, parts.back())].name == parts.back())
            continue;  // a name given twice: the first stands
        uint64_t size = 0;
        if (!read_through(r.handle, &size, &start)) {
            *why = formatted(tr("damaged: %s: %s"), path,
                             archive_error(r.handle, tr("its data cannot be read")).c_str());
            ok = false;
            break;
        }
        // An entry need not state a size; the count from read_through then stands alone.
        if (archive_entry_size_is_set(entry) != 0 && static_cast<uint64_t>(archive_entry_size(entry)) != size) {
            *why = formatted(tr("damaged: %s is shorter or longer than its stated size"), path);
            ok = false;
            break;
        }
        ImageNode file;
        file.name = parts.back();
        file.size = size;
        // open_stream finds the file again by this number.
        file.entry = index;
        const uint32_t node = static_cast<uint32_t>(volume->nodes.size());
        volume->nodes.push_back(std::move(file));
        volume->nodes[folder].children.push_back(node);
        if (is_fat_image(std::move(start), size)) fat_images->push_back(node);
        start.clear();
    }
    // Comes last because the error texts above are taken from the handle.
    stop_reading(&r);
    return ok;
}

// The size is the one measured at opening, and a file that now gives less fails. After false, *out
// may hold zeros or part of the data.
bool read_archive_file(const ImageVolume& volume, uint32_t node, std::vector<uint8_t>* out) {
    ImageStream stream;
    out->assign(static_cast<size_t>(volume.nodes[node].size), 0);
    bool ok = open_stream(volume, node, &stream);
    uint32_t done = 0;
    ok = ok && read_stream(&stream, *out, &done) && done == out->size();
    close_stream(&stream);
    return ok;
}

// archive_module() asks for this table by its name as a string, so the two must change together.
const ArchiveModule KEST_ARCHIVE_MODULE = {open_archive_volume, read_archive_file};
