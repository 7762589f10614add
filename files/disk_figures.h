// SPDX-License-Identifier: GPL-2.0-or-later
// Free-space figures in DOS's 16-bit fields.
#pragma once
#include <cstdint>

#include "files/file_services.h"

// The figures whose product free_clusters × sectors_per_cluster ×
// bytes_per_sector is the largest that is not above `free_bytes` (and so never
// above 2^32 - 1). `total_bytes` sizes total_clusters, capped the same way.
DiskFree disk_figures(uint64_t free_bytes, uint64_t total_bytes);
