// SPDX-License-Identifier: GPL-2.0-or-later
// The packer: writes RNC method-1 files that any method-1 unpacker reads.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

// CRC-16, reflected polynomial 0xA001, initial value 0.
uint16_t rnc_crc(std::span<const uint8_t> data);

// Packs `data` into `out` (header included). Answers 0, or -1 when the data
// cannot be packed for in-place unpacking (a leeway above 255 would be needed).
int pack_rnc(std::span<const uint8_t> data, std::vector<uint8_t>& out);
