// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/disk_image/fat_volume.h"
#include "host/files/formatted.h"
#include "host/files/translation.h"

#include <algorithm>

namespace {

// Opening a volume reads its whole tree depth first: read_directory fetches the bytes of a folder,
// read_entries adds a node for each entry and calls read_directory again for subfolders. follow()
// checks every chain on the way against one bitmap kept in Walk, so the first fault ends the walk
// with its reason. Afterwards FAT_READER serves files: open_stream collects the clusters a file
// needs, and read_stream copies from them. Both phases look up the table through fat_entry, whose
// cached window lives in the volume and changes even when the volume is passed as const.
constexpr uint32_t ENTRY_BYTES = 32;
// Bounds the recursion, and with it the stack and the buffers held at one time; the root counts as
// depth 0.
constexpr uint32_t DEEPEST_FOLDER = 32;
constexpr size_t FAT_WINDOW_BYTES = 65536;

constexpr uint8_t ATTR_VOLUME_LABEL = 0x08;
constexpr uint8_t ATTR_DIRECTORY = 0x10;
// All four low bits together, the volume label's among them, so the whole mask has to be compared.
constexpr uint8_t ATTR_LONG_NAME = 0x0F;

// The lowest value that ends a chain; higher ones end it too. The value just below marks a bad
// cluster, which follow() relies on.
uint32_t end_of_chain(uint8_t bits) { return bits == 12 ? 0xFF8 : bits == 16 ? 0xFFF8 : 0x0FFFFFF8; }

// The FAT's entry for `cluster`, through a window of the table.
bool fat_entry(const ImageVolume& v, uint32_t cluster, uint32_t* value) {
    const FatLayout& f = v.fat;
    // For FAT12, cluster 5 starts at byte 5 * 3 / 2 = 7, halfway into that byte, so two bytes are
    // read and the odd number selects the upper 12 bits.
    const uint64_t at = f.bits == 12 ? uint64_t{cluster} * 3 / 2 : uint64_t{cluster} * (f.bits / 8);
    const uint32_t width = f.bits == 32 ? 4 : 2;
    if (at + width > f.fat_bytes) return false;
    auto& cache = const_cast<ImageVolume&>(v);  // the window is a cache; the volume is unchanged
    // The window must hold the whole entry, as a FAT12 entry can straddle its end.
    if (cache.fat_cache.empty() || at < v.fat_cache_offset ||
        at + width > v.fat_cache_offset + v.fat_cache.size()) {
        // Rounding down to 4096 leaves the entry near the start of the new window, with room for
        // the higher entries that a rising chain asks for next.
        const uint64_t start = at / 4096 * 4096;
        cache.fat_cache.resize(static_cast<size_t>(std::min<uint64_t>(FAT_WINDOW_BYTES, f.fat_bytes - start)));
        cache.fat_cache_offset = start;
        if (!source_read(v.source, f.fat_offset + start, cache.fat_cache)) {
            // An empty window forces a fresh read next time; otherwise the failed bytes would pass
            // for the table.
            cache.fat_cache.clear();
            return false;
        }
    }
    const uint8_t* b = v.fat_cache.data() + (at - v.fat_cache_offset);
    // In FAT32 the top four bits are not part of the cluster number and are masked off.
    if (f.bits == 12) {
        const uint32_t pair = b[0] | static_cast<uint32_t>(b[1]) << 8;
        *value = (cluster & 1) != 0 ? pair >> 4 : pair & 0xFFF;
    } else if (f.bits == 16) {
        *value = b[0] | static_cast<uint32_t>(b[1]) << 8;
    } else {
        *value = (b[0] | static_cast<uint32_t>(b[1]) << 8 | static_cast<uint32_t>(b[2]) << 16 |
                  static_cast<uint32_t>(b[3]) << 24) &
                 0x0FFFFFFF;
    }
    return true;
}

// Has to hold before a number is given to cluster_offset or used as an index into the bitmap.
bool in_volume(const FatLayout& f, uint32_t cluster) {
    return cluster >= 2 && uint64_t{cluster} < uint64_t{f.cluster_count} + 2;
}

// The data area starts with cluster 2: with clusters of 1024 bytes, cluster 5 lies 3072 bytes into
// it. A number below 2 would wrap.
uint64_t cluster_offset(const FatLayout& f, uint32_t cluster) {
    return f.data_offset + uint64_t{cluster - 2} * f.cluster_bytes;
}

struct Walk {
    ImageVolume* volume;
    std::vector<uint8_t> used;  // one bit per cluster: a chain already passed through it
    std::string why;
};

// Always false, so that a caller can record the reason and return in one statement.
bool fail(Walk* w, const std::string& why) {
    w->why = why;
    return false;
}

// The chain from `first`, every cluster of it marked as used.
bool follow(Walk* w, uint32_t first, const std::string& name, std::vector<uint32_t>* chain) {
    const FatLayout& f = w->volume->fat;
    chain->clear();
    uint32_t cluster = first;
    for (;;) {
        if (!in_volume(f, cluster))
            return fail(w, formatted(tr("the cluster chain of %s leaves the volume"), name.c_str()));
        uint8_t& bits = w->used[cluster / 8];
        const uint8_t bit = static_cast<uint8_t>(1u << (cluster % 8));
        // The bitmap serves the whole volume, so a set bit means either a loop in this chain or a
        // cluster that another file or folder owns. It also bounds the loop, since each pass has
        // to claim a new cluster.
        if ((bits & bit) != 0)
            return fail(w, formatted(tr("the cluster chain of %s loops or crosses another chain"), name.c_str()));
        bits |= bit;
        chain->push_back(cluster);
        uint32_t next = 0;
        if (!fat_entry(*w->volume, cluster, &next)) return fail(w, tr("the FAT cannot be read"));
        // The end mark is tested first, then the bad mark, then the free values. Any other number
        // outside the volume is caught by in_volume on the next pass.
        if (next >= end_of_chain(f.bits)) return true;
        if (next == end_of_chain(f.bits) - 1)
            return fail(w, formatted(tr("the cluster chain of %s holds a bad cluster"), name.c_str()));
        if (next < 2)
            return fail(w, formatted(tr("the cluster chain of %s runs into a free cluster"), name.c_str()));
        cluster = next;
    }
}

std::string entry_name(const uint8_t* e) {
    std::string base(reinterpret_cast<const char*>(e), 8);
    std::string extension(reinterpret_cast<const char*>(e + 8), 3);
    // A first byte of 0xE5 marks a deleted entry, so a name that really starts with it is stored
    // with 0x05.
    if (static_cast<uint8_t>(base[0]) == 0x05) base[0] = static_cast<char>(0xE5);
    // For a field of blanks alone the search gives npos, and npos + 1 is 0, so the whole string is
    // erased.
    base.erase(base.find_last_not_of(' ') + 1);
    extension.erase(extension.find_last_not_of(' ') + 1);
    // Windows NT keeps names written in small letters as flags beside the name.
    auto lower = [](std::string& s) {
        for (char& c : s)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    };
    if ((e[12] & 0x08) != 0) lower(base);
    if ((e[12] & 0x10) != 0) lower(extension);
    return extension.empty() ? base : base + "." + extension;
}

// Slashes are refused because paths are joined from these names with "/" and taken apart at it
// again.
bool valid_name(const std::string& name) {
    if (name.empty() || name[0] == ' ') return false;
    for (const char c : name)
        if (static_cast<uint8_t>(c) < 0x20 || c == '/' || c == '\\') return false;
    return true;
}

// Declared ahead because read_entries and read_directory call each other.
bool read_directory(Walk* w, uint32_t node, const std::string& path, uint32_t depth);

// One directory's entries, from the bytes of its clusters (or of the fixed root).
// *ended: an end marker was met, and the later clusters hold nothing.
bool read_entries(Walk* w, uint32_t node, const std::string& path, std::span<const uint8_t> bytes, uint32_t depth,
                  bool* ended) {
    ImageVolume& v = *w->volume;
    for (size_t at = 0; at + ENTRY_BYTES <= bytes.size(); at += ENTRY_BYTES) {
        const uint8_t* e = bytes.data() + at;
        if (e[0] == 0x00) {
            *ended = true;
            break;
        }
        const uint8_t attributes = e[11];
        // Pieces of long names are skipped with the deleted entries and labels, so files are known
        // by their short names alone.
        if (e[0] == 0xE5 || (attributes & ATTR_LONG_NAME) == ATTR_LONG_NAME ||
            (attributes & ATTR_VOLUME_LABEL) != 0)
            continue;
        const std::string name = entry_name(e);
        // These lead back to the folder itself and its parent; following them would be reported as
        // a crossed chain.
        if (name == "." || name == "..") continue;
        const std::string child_path = path.empty() ? name : path + "/" + name;
        if (!valid_name(name))
            return fail(w, path.empty()
                               ? std::string(tr("a directory entry in the root has a broken name"))
                               : formatted(tr("a directory entry in %s has a broken name"), path.c_str()));
        ImageNode child;
        child.name = name;
        child.directory = (attributes & ATTR_DIRECTORY) != 0;
        child.first_cluster = static_cast<uint32_t>(e[26] | e[27] << 8);
        // The upper half of the cluster number is used for FAT32 only.
        if (v.fat.bits == 32) child.first_cluster |= static_cast<uint32_t>(e[20] | e[21] << 8) << 16;
        // The top byte is widened before its shift; as an int, a value of 0x80 or more would turn
        // negative and fill the upper 32 bits.
        child.size = child.directory ? 0
                                     : static_cast<uint64_t>(e[28] | e[29] << 8 | e[30] << 16) |
                                           static_cast<uint64_t>(e[31]) << 24;
        // An index and not a reference, because nodes grows during the recursion and may move its
        // elements.
        const uint32_t index = static_cast<uint32_t>(v.nodes.size());
        v.nodes.push_back(std::move(child));
        v.nodes[node].children.push_back(index);
        if (v.nodes[index].directory) {
            if (depth + 1 > DEEPEST_FOLDER)
                return fail(w, formatted(tr("%s lies deeper than 32 folders"), child_path.c_str()));
            if (!read_directory(w, index, child_path, depth + 1)) return false;
            continue;
        }
        const uint64_t size = v.nodes[index].size;
        const uint32_t first = v.nodes[index].first_cluster;
        // An empty file normally owns no cluster. One that names a cluster still has its chain
        // checked, and a file with a size but first cluster 0 fails in follow().
        if (size == 0 && first == 0) continue;
        std::vector<uint32_t> chain;
        if (!follow(w, first, child_path, &chain)) return false;
        // A chain longer than needed is accepted. A file of 5000 bytes in clusters of 2048 needs
        // three, so two are too few.
        if (uint64_t{chain.size()} * v.fat.cluster_bytes < size)
            return fail(w, formatted(tr("the cluster chain of %s is shorter than the file"), child_path.c_str()));
    }
    return true;
}

bool read_directory(Walk* w, uint32_t node, const std::string& path, uint32_t depth) {
    ImageVolume& v = *w->volume;
    const FatLayout& f = v.fat;
    // In FAT12 and FAT16 the root is a fixed area outside the clusters; in FAT32 it is a chain
    // like any folder.
    const bool fixed_root = node == ROOT_NODE && f.bits != 32;
    std::vector<uint8_t> bytes;
    if (fixed_root) {
        bytes.resize(size_t{f.root_entries} * ENTRY_BYTES);
        if (!source_read(v.source, f.root_offset, bytes)) return fail(w, tr("the root directory cannot be read"));
        bool ended = false;
        return read_entries(w, node, path, bytes, depth, &ended);
    }
    const uint32_t first = node == ROOT_NODE ? f.root_cluster : v.nodes[node].first_cluster;
    const std::string name = path.empty() ? tr("the root directory") : path;
    if (first == 0) return fail(w, formatted(tr("%s has no clusters"), name.c_str()));
    std::vector<uint32_t> chain;
    if (!follow(w, first, name, &chain)) return false;
    // One cluster's buffer is reused along the chain. Subfolders met inside read_entries use
    // buffers of their own, so these bytes stay as they are meanwhile.
    bytes.resize(f.cluster_bytes);
    for (const uint32_t cluster : chain) {
        if (!source_read(v.source, cluster_offset(f, cluster), bytes))
            return fail(w, formatted(tr("%s cannot be read"), name.c_str()));
        bool ended = false;
        if (!read_entries(w, node, path, bytes, depth, &ended)) return false;
        if (ended) break;
    }
    return true;
}

bool open_stream(const ImageVolume& v, uint32_t node, ImageStream* s) {
    const ImageNode& file = v.nodes[node];
    s->volume = &v;
    s->node = node;
    s->position = 0;
    s->clusters.clear();
    // Rounded up to whole clusters. An empty file, or a folder with its size of 0, needs none, and
    // its stream opens and reads as empty.
    const uint64_t needed = (file.size + v.fat.cluster_bytes - 1) / v.fat.cluster_bytes;
    uint32_t cluster = file.first_cluster;
    while (s->clusters.size() < needed) {
        // The table is read anew here, so each number is tested again before it is kept.
        if (!in_volume(v.fat, cluster) || s->clusters.size() > v.fat.cluster_count) return false;
        s->clusters.push_back(cluster);
        // Stops before looking up the entry of the last cluster needed, so what follows it in the
        // chain does not matter.
        if (s->clusters.size() == needed) break;
        if (!fat_entry(v, cluster, &cluster)) return false;
    }
    return true;
}

// Runs of neighbouring clusters are read in one go.
bool read_stream(ImageStream* s, std::span<uint8_t> buffer, uint32_t* done) {
    const ImageVolume& v = *s->volume;
    const uint64_t cb = v.fat.cluster_bytes;
    const uint64_t size = v.nodes[s->node].size;
    *done = 0;
    while (*done < buffer.size() && s->position < size) {
        const uint64_t index = s->position / cb;
        const uint64_t within = s->position % cb;
        uint64_t run = 1;
        const uint64_t wanted = std::min<uint64_t>(buffer.size() - *done, size - s->position);
        // With clusters of 2048, position 3000 and 5000 bytes wanted, reading starts 952 bytes
        // into cluster index 1. One cluster gives 1096 bytes, two give 3144 and three 5192, so the
        // run grows to three if they are neighbours.
        while (index + run < s->clusters.size() && run * cb - within < wanted &&
               s->clusters[index + run] == s->clusters[index + run - 1] + 1)
            ++run;
        const uint64_t part = std::min<uint64_t>(wanted, run * cb - within);
        if (!source_read(v.source, cluster_offset(v.fat, s->clusters[index]) + within,
                         buffer.subspan(*done, static_cast<size_t>(part))))
            return false;
        *done += static_cast<uint32_t>(part);
        // Moves only after a successful read; when a later run fails, *done still counts the bytes
        // already copied.
        s->position += part;
    }
    return true;
}

void close_stream(ImageStream* s) { s->clusters.clear(); }

}  // namespace

// The header's extern declaration makes this table visible to other files; a const at this level
// would otherwise stay local.
const VolumeReader FAT_READER = {open_stream, read_stream, close_stream};

bool open_fat_volume(const ByteSource& source, const FatLayout& layout, ImageVolume* volume, std::string* why) {
    volume->reader = &FAT_READER;
    volume->kind = formatted(tr("FAT%u image"), unsigned{layout.bits});
    volume->source = source;
    volume->fat = layout;
    // An old window would belong to another source, and fat_entry would take it for this table.
    volume->fat_cache.clear();
    // Drops any earlier tree and leaves the root alone at index 0, which is ROOT_NODE.
    volume->nodes.assign(1, ImageNode{});
    volume->nodes[ROOT_NODE].directory = true;
    // Bits are needed up to number cluster_count + 1, rounded up to whole bytes: 354 clusters need
    // 356 bits, 45 bytes.
    Walk walk{volume, std::vector<uint8_t>((size_t{layout.cluster_count} + 2 + 7) / 8, 0), {}};
    // After a failure the volume still holds the nodes read so far, a partial tree that is not for
    // use.
    if (!read_directory(&walk, ROOT_NODE, "", 0)) {
        *why = walk.why;
        return false;
    }
    return true;
}
