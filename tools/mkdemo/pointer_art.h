// SPDX-License-Identifier: GPL-2.0-or-later
// The pointer images: entry 0 the busy hourglass, entry 1 the arrow. Each has
// its hot spot at its top-left pixel, a dark outline and a light fill.
#pragma once
#include <cstdint>
#include <vector>

constexpr uint32_t POINTER_BUSY = 0;
constexpr uint32_t POINTER_ARROW = 1;
constexpr uint32_t POINTER_COUNT = 2;

// The run-length data (data/mpointer.dat, unpacked) and the 6-byte records
// (data/mpointer.tab), both in entry order.
void build_pointer_files(std::vector<uint8_t>& data, std::vector<uint8_t>& table);
