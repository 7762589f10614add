// SPDX-License-Identifier: GPL-2.0-or-later
// A data disk named by a file of any bytes, as KEST_DISK would name it: found
// by content (zip, ISO 9660, raw CD sectors, a FAT image inside an archive)
// and opened through libarchive behind the checks of this program. The first
// four bytes choose the size of the reads. An image that opens must have a
// sound tree whose files read to their sizes; one that does not says why.
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "fuzz/fuzz_input.h"
#include "fuzz/host_interfaces.h"
#include "fuzz/image_tree_check.h"
#include "fuzz/scratch_dir.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in{data, size};
    const uint32_t piece = in.take_u32();
    const std::string path = scratch_dir() + "/disk";
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0 || write(fd, in.data, in.size) != static_cast<ssize_t>(in.size)) std::abort();
    ImageVolume volume;
    int bin_fd = -1;
    std::string why;
    if (open_image(fd, path, &volume, &bin_fd, &why)) {
        check_image_tree(volume, piece);
        if (data_disk_folder(volume) >= volume.nodes.size()) std::abort();
    } else if (why.empty()) {
        std::abort();
    }
    if (bin_fd >= 0) close(bin_fd);
    close(fd);
    return 0;
}
