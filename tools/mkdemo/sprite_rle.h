// SPDX-License-Identifier: GPL-2.0-or-later
// The installer's run-length sprite rows and its 6-byte sprite records.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

constexpr int16_t TRANSPARENT_PIXEL = -1;

// Appends the rows of a width x height image (TRANSPARENT_PIXEL or a palette
// index per pixel) as literal runs, skips and row ends; trailing transparent
// pixels of a row are not stored.
void encode_sprite_rows(std::span<const int16_t> pixels, int width, int height, std::vector<uint8_t>& out);
// Appends one record: data offset (little-endian), width, height.
void append_sprite_record(uint32_t offset, uint8_t width, uint8_t height, std::vector<uint8_t>& table);
