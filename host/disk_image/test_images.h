// SPDX-License-Identifier: GPL-2.0-or-later
// Disk images for tests, made by the tools people make them with: mkfs.fat
// and mcopy for FAT volumes, genisoimage and xorriso for ISO 9660, zip for
// archives; a bin of raw MODE1 sectors and its cue sheet written from an ISO.
#pragma once
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace test_images {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

inline std::string quoted(const fs::path& p) { return "'" + p.string() + "'"; }

inline bool shell(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;  // NOLINT(cert-env33-c): the tools
}

inline Bytes read_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void write_bytes(const fs::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A FAT image of `kib` KiB made with `options` for mkfs.fat, holding the
// entries of `from` (each copied whole, folders with what they hold) at its root.
inline bool make_fat(const fs::path& image, uint32_t kib, const std::string& options,
                     const std::vector<fs::path>& from) {
    fs::remove(image);
    if (!shell("mkfs.fat -i 4B455354 " + options + " -C " + quoted(image) + " " + std::to_string(kib)))
        return false;
    if (from.empty()) return true;
    std::string sources;
    for (const fs::path& p : from) sources += " " + quoted(p);
    return shell("MTOOLS_SKIP_CHECK=1 mcopy -s -m -i " + quoted(image) + sources + " ::/");
}

// An ISO 9660 image of the directory `tree`, with `options` for genisoimage (-J, -R).
inline bool make_iso(const fs::path& image, const fs::path& tree, const std::string& options) {
    fs::remove(image);
    return shell("genisoimage -quiet " + options + " -o " + quoted(image) + " " + quoted(tree));
}

// A zip of what `dir` holds, stored or deflated.
inline bool make_zip(const fs::path& zip, const fs::path& dir, bool stored) {
    fs::remove(zip);
    return shell("cd " + quoted(dir) + " && zip -q -r " + (stored ? "-0 " : "-9 ") + quoted(zip) + " .");
}

// The ISO's sectors as raw MODE1 sectors (sync, header, user data, and zeros
// where the error codes would be), in `bin`, with a cue sheet naming it as `named`.
inline bool make_bin_and_cue(const fs::path& iso, const fs::path& bin, const fs::path& cue,
                             const std::string& named) {
    const Bytes user = read_bytes(iso);
    if (user.empty() || user.size() % 2048 != 0) return false;
    Bytes raw;
    raw.reserve(user.size() / 2048 * 2352);
    for (size_t at = 0; at < user.size(); at += 2048) {
        const size_t sector = at / 2048 + 150;  // the address as a CD gives it, 2 s of lead-in first
        const uint8_t header[16] = {0x00,
                                    0xFF,
                                    0xFF,
                                    0xFF,
                                    0xFF,
                                    0xFF,
                                    0xFF,
                                    0xFF,
                                    0xFF,
                                    0xFF,
                                    0xFF,
                                    0x00,
                                    uint8_t(sector / 4500),
                                    uint8_t(sector / 75 % 60),
                                    uint8_t(sector % 75),
                                    0x01};
        raw.insert(raw.end(), header, header + 16);
        raw.insert(raw.end(), user.begin() + static_cast<long>(at), user.begin() + static_cast<long>(at + 2048));
        raw.insert(raw.end(), 288, 0);
    }
    write_bytes(bin, raw);
    std::ofstream(cue) << "FILE \"" << named << "\" BINARY\r\n  TRACK 01 MODE1/2352\r\n    INDEX 01 00:00:00\r\n";
    return true;
}

}  // namespace test_images
