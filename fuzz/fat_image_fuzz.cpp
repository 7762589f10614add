// SPDX-License-Identifier: GPL-2.0-or-later
// The FAT reader on any volume: the input is the size of an image and the
// pieces of it that are not zero (offset, length, bytes), written into a
// sparse file so that FAT16 and FAT32 volumes of many megabytes stay small
// inputs. A volume found must open or be refused with a reason, and every
// file of an opened one must read to its size.
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "fuzz/fuzz_input.h"
#include "fuzz/host_interfaces.h"
#include "fuzz/image_tree_check.h"
#include "fuzz/scratch_dir.h"

namespace {

constexpr uint32_t LARGEST_IMAGE = 64u << 20;

int image_file() {
    static const int fd = [] {
        const std::string path = scratch_dir() + "/image";
        const int opened = open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (opened < 0) std::abort();
        return opened;
    }();
    return fd;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in{data, size};
    const uint32_t image_size = in.take_u32() % LARGEST_IMAGE;
    const uint32_t piece = in.take_u32();
    const int fd = image_file();
    if (ftruncate(fd, 0) != 0 || ftruncate(fd, image_size) != 0) std::abort();
    while (in.size >= 6) {
        const uint32_t offset = in.take_u32() % (image_size + 1);
        uint32_t length = in.take_u8() | uint32_t{in.take_u8()} << 8;
        if (length > in.size) length = static_cast<uint32_t>(in.size);
        if (length > image_size - offset) length = image_size - offset;
        if (pwrite(fd, in.data, length, offset) != static_cast<ssize_t>(length)) std::abort();
        in.data += length;
        in.size -= length;
    }
    const ByteSource source = file_source(fd, image_size);
    FatLayout layout;
    ByteSource volume_bytes;
    std::string why;
    const FatVerdict verdict = find_fat_volume(source, &layout, &volume_bytes, &why);
    if (verdict == FAT_DAMAGED && why.empty()) std::abort();
    if (verdict != FAT_FOUND) return 0;
    if (layout.volume_bytes > image_size || volume_bytes.base + volume_bytes.size > image_size) std::abort();
    ImageVolume volume;
    if (!open_fat_volume(volume_bytes, layout, &volume, &why)) {
        if (why.empty()) std::abort();
        return 0;
    }
    check_image_tree(volume, piece);
    return 0;
}
