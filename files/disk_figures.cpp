// SPDX-License-Identifier: GPL-2.0-or-later
#include "files/disk_figures.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr uint64_t FIELD_MAX = 0xFFFF;
constexpr uint64_t PRODUCT_MAX = 0xFFFFFFFFull;

struct Split {
    uint64_t clusters;
    uint64_t cluster_size;  // sectors_per_cluster × bytes_per_sector
};

// A cluster size as sectors × bytes, both 16-bit; 0 sectors when it cannot be.
// Sectors of up to 512 bytes keep the figures looking like a real disk's.
void split_cluster(uint64_t size, uint16_t* sectors, uint16_t* bytes) {
    for (uint64_t b = 512; b >= 1; b /= 2) {
        if (size % b == 0 && size / b <= FIELD_MAX) {
            *sectors = static_cast<uint16_t>(size / b);
            *bytes = static_cast<uint16_t>(b);
            return;
        }
    }
    // Otherwise the smallest sector size that divides it: a trial division up
    // to the square root finds it among the small divisors or their partners.
    uint64_t root = static_cast<uint64_t>(std::sqrt(static_cast<double>(size)));
    while (root * root > size) --root;
    while ((root + 1) * (root + 1) <= size) ++root;
    for (uint64_t b = 2; b <= root; ++b) {
        if (size % b == 0 && size / b <= FIELD_MAX) {
            *sectors = static_cast<uint16_t>(size / b);
            *bytes = static_cast<uint16_t>(b);
            return;
        }
    }
    for (uint64_t s = root; s >= 1; --s) {
        if (size % s == 0 && size / s <= FIELD_MAX) {
            *sectors = static_cast<uint16_t>(s);
            *bytes = static_cast<uint16_t>(size / s);
            return;
        }
    }
    *sectors = 0;
    *bytes = 0;
}

bool representable(uint64_t size) {
    uint16_t sectors = 0;
    uint16_t bytes = 0;
    split_cluster(size, &sectors, &bytes);
    return sectors != 0;
}

// Up to 65535 × 65535 any cluster size of 16 bits will do: try them all.
Split best_two_factor(uint64_t bytes) {
    Split best{0, 1};
    uint64_t first = std::max<uint64_t>(1, (bytes + FIELD_MAX - 1) / FIELD_MAX);
    for (uint64_t size = first; size <= FIELD_MAX; ++size) {
        uint64_t clusters = std::min(FIELD_MAX, bytes / size);
        if (clusters * size > best.clusters * best.cluster_size) best = {clusters, size};
        if (best.clusters * best.cluster_size == bytes) break;
    }
    return best;
}

// Above 65535 × 65535 the cluster size needs more than 16 bits: near-full
// cluster counts with the largest representable size below bytes / count.
Split best_three_factor(uint64_t bytes) {
    Split best = best_two_factor(FIELD_MAX * FIELD_MAX);
    for (uint64_t clusters = FIELD_MAX; clusters > FIELD_MAX - 1024; --clusters) {
        uint64_t size = bytes / clusters;
        while (size > FIELD_MAX && !representable(size)) --size;
        if (clusters * size > best.clusters * best.cluster_size) best = {clusters, size};
    }
    return best;
}

// The figures are a pure function of the capped free bytes and the total,
// and an installation asks for them before every file while neither changes
// (above 4 GiB free the cap keeps them equal): the last few answers are kept.
struct KeptFigures {
    uint64_t bytes;
    uint64_t total_bytes;
    DiskFree figures;
};
constexpr size_t KEPT_COUNT = 4;
KeptFigures kept[KEPT_COUNT];
size_t kept_used = 0;
size_t kept_next = 0;

DiskFree work_out_figures(uint64_t bytes, uint64_t total_bytes) {
    Split split = bytes > FIELD_MAX * FIELD_MAX ? best_three_factor(bytes) : best_two_factor(bytes);
    DiskFree out{};
    split_cluster(split.cluster_size, &out.sectors_per_cluster, &out.bytes_per_sector);
    out.free_clusters = static_cast<uint16_t>(split.clusters);
    uint64_t total = std::min(FIELD_MAX, total_bytes / split.cluster_size);
    out.total_clusters = static_cast<uint16_t>(std::max(total, split.clusters));
    return out;
}

}  // namespace

DiskFree disk_figures(uint64_t free_bytes, uint64_t total_bytes) {
    const uint64_t bytes = std::min(free_bytes, PRODUCT_MAX);
    for (size_t i = 0; i < kept_used; ++i) {
        if (kept[i].bytes == bytes && kept[i].total_bytes == total_bytes) return kept[i].figures;
    }
    const DiskFree out = work_out_figures(bytes, total_bytes);
    kept[kept_next] = {bytes, total_bytes, out};
    kept_next = (kept_next + 1) % KEPT_COUNT;
    kept_used = std::max(kept_used, kept_next == 0 ? KEPT_COUNT : kept_next);
    return out;
}
