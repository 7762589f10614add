// SPDX-License-Identifier: GPL-2.0-or-later
// Stand-in contents for the game's files: structured like the real kinds
// (program, sprite and sound banks with their indexes, levels, mission
// scripts, option tables), compressible, and fixed by the seed and a label.
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

using Bytes = std::vector<uint8_t>;

struct Bank {
    Bytes data;
    Bytes index;
};

Bytes make_program(uint64_t seed, std::string_view label, uint32_t size);
// Run-length sprites until `data_size` bytes; the index holds 6-byte records.
Bank make_sprite_bank(uint64_t seed, std::string_view label, uint32_t data_size);
// 8-bit sound samples until `data_size` bytes; the index holds 10-byte records.
Bank make_sound_bank(uint64_t seed, std::string_view label, uint32_t data_size);
Bytes make_level(uint64_t seed, std::string_view label, uint32_t size);
// A mission script in CR LF lines; `french` chooses the words.
Bytes make_mission(uint64_t seed, std::string_view label, uint32_t size, bool french);
Bytes make_option_table(uint64_t seed, std::string_view label, uint32_t size);
