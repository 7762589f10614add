// SPDX-License-Identifier: GPL-2.0-or-later
// What every opened disk image must keep to, whatever its bytes: a tree whose
// names can stand in a path, and files that read to exactly their size.
#pragma once
#include <array>
#include <cstdlib>
#include <vector>

#include "fuzz/host_interfaces.h"

// Reads every file of the volume through its reader in pieces of `piece`
// bytes, and aborts on a broken promise.
inline void check_image_tree(const ImageVolume& volume, uint32_t piece) {
    if (volume.nodes.empty() || !volume.nodes[ROOT_NODE].directory) std::abort();
    std::vector<uint8_t> buffer(piece == 0 ? 1 : piece % 70000 + 1);
    for (uint32_t n = 0; n < volume.nodes.size(); ++n) {
        const ImageNode& node = volume.nodes[n];
        for (const uint32_t child : node.children)
            if (child <= n || child >= volume.nodes.size() || !node.directory) std::abort();
        if (n != ROOT_NODE && (node.name.empty() || node.name.find('/') != std::string::npos || node.name == "." ||
                               node.name == ".."))
            std::abort();
        if (node.directory) continue;
        ImageStream stream;
        if (!volume.reader->open(volume, n, &stream)) std::abort();  // it was read whole when opened
        uint64_t total = 0;
        uint32_t done = 0;
        do {
            if (!volume.reader->read(&stream, buffer, &done)) std::abort();
            total += done;
        } while (done == buffer.size());
        volume.reader->close(&stream);
        if (total != node.size) std::abort();
    }
}
