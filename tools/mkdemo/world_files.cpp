// SPDX-License-Identifier: GPL-2.0-or-later
#include "tools/mkdemo/world_files.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "rnc/rnc_pack.h"

bool write_host_file(const std::string& path, std::span<const uint8_t> bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    // An empty file writes nothing (and has no data pointer to hand over).
    const bool written = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}

bool make_host_directories(const std::string& path) {
    std::error_code error;
    std::filesystem::create_directories(path, error);
    return !error && std::filesystem::is_directory(path, error);
}

bool fresh_host_directory(const std::string& path) {
    std::error_code error;
    std::filesystem::remove_all(path, error);
    return !error && make_host_directories(path);
}

bool pack_shorter(std::span<const uint8_t> content, std::vector<uint8_t>& packed) {
    // The loader unpacks only what reads short, so a packed file no shorter
    // than its content would never be unpacked.
    return pack_rnc(content, packed) == 0 && packed.size() < content.size();
}
