// SPDX-License-Identifier: GPL-2.0-or-later
// The built-in install manifest: what a data-disk installation consists of.
#pragma once
#include <bit>
#include <cstdint>
#include <span>

#include "state/installer_state.h"

#pragma pack(push, 1)
struct InstallEntry {
    int16_t mark_a;        // -1, or 0 in an end marker
    int16_t mark_b;        // -1, or 0 in an end marker
    char source_path[28];  // NUL-filled; trailing blanks are part of the record
    char dest_dir[28];     // "DIR" for a directory entry, "" for the install directory
    uint8_t packed;        // 1: stored packed, unpacked while installing
};
#pragma pack(pop)
static_assert(sizeof(InstallEntry) == 61, "manifest records are 61 bytes");
static_assert(std::endian::native == std::endian::little, "records are stored little-endian");

constexpr uint16_t MANIFEST_ENTRY_COUNT = 94;
constexpr uint16_t ENGLISH_ONLY_FIRST = 46;
constexpr uint16_t FRENCH_ONLY_FIRST = 70;

extern const InstallEntry InstallManifest[MANIFEST_ENTRY_COUNT];

bool is_end_marker(const InstallEntry& entry);
bool is_directory_entry(const InstallEntry& entry);  // dest_dir is exactly "DIR"

// The entry that a run in this language installs when it stands at index:
// a French run passes over the English-only block.
uint16_t entry_in_language(uint16_t index, Language language);
