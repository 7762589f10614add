// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/disk_image/image_volume.h"

#include <strings.h>

// Finds a name among the direct children of one directory in a single pass: an exact match returns
// at once, while of those that differ only in case the smallest in byte order wins, whatever their
// order in the image.
uint32_t image_child(const ImageVolume& volume, uint32_t directory, const std::string& name) {
    if (directory >= volume.nodes.size() || !volume.nodes[directory].directory) return NO_NODE;
    uint32_t best = NO_NODE;
    for (const uint32_t child : volume.nodes[directory].children) {
        const std::string& found = volume.nodes[child].name;
        if (found == name) return child;
        if (strcasecmp(found.c_str(), name.c_str()) != 0) continue;
        if (best == NO_NODE || found < volume.nodes[best].name) best = child;
    }
    return best;
}
