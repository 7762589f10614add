// SPDX-License-Identifier: GPL-2.0-or-later
// A disk image opened for reading: its tree of names, read and checked whole
// when it is opened, and the reader that brings a file's bytes out of it.
// FAT volumes and archives (ISO 9660, zip) each have their reader.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "host/disk_image/byte_source.h"

struct ImageNode {
    std::string name;  // as the image spells it
    bool directory = false;
    uint64_t size = 0;
    uint32_t first_cluster = 0;  // FAT
    uint32_t entry = 0;          // archives: the entry's place in the archive
    std::vector<uint32_t> children;
};

struct FatLayout {
    uint8_t bits = 0;  // 12, 16 or 32
    uint32_t bytes_per_sector = 0;
    uint32_t cluster_bytes = 0;
    uint32_t cluster_count = 0;  // clusters 2 .. cluster_count + 1 exist
    uint64_t fat_offset = 0;
    uint64_t fat_bytes = 0;
    uint64_t root_offset = 0;   // FAT12/16: the fixed root directory
    uint32_t root_entries = 0;  // FAT12/16
    uint32_t root_cluster = 0;  // FAT32
    uint64_t data_offset = 0;   // cluster 2
    uint64_t volume_bytes = 0;
};

struct ImageVolume;

// An open file of an image, read from the start to the end.
struct ImageStream {
    const ImageVolume* volume = nullptr;
    uint32_t node = 0;
    uint64_t position = 0;
    std::vector<uint32_t> clusters;  // FAT: the file's chain
    void* archive = nullptr;         // archives: the reader positioned at the entry
};

struct VolumeReader {
    bool (*open)(const ImageVolume& volume, uint32_t node, ImageStream* stream);
    // The next bytes, as many as fit and remain; false when the image fails.
    bool (*read)(ImageStream* stream, std::span<uint8_t> buffer, uint32_t* done);
    void (*close)(ImageStream* stream);
};

struct ImageVolume {
    const VolumeReader* reader = nullptr;
    std::string kind;  // "FAT12 image", "ISO 9660 image", "zip archive" ...
    ByteSource source;
    FatLayout fat;
    std::vector<ImageNode> nodes;    // [0] is the root
    std::vector<uint8_t> fat_cache;  // FAT: a window of the table
    uint64_t fat_cache_offset = 0;
};

constexpr uint32_t ROOT_NODE = 0;
constexpr uint32_t NO_NODE = UINT32_MAX;

// The child of `directory` that stands for `name`: the exact name when there
// is one, else the first without regard to case in byte order; NO_NODE when none.
uint32_t image_child(const ImageVolume& volume, uint32_t directory, const std::string& name);
