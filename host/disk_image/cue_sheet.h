// SPDX-License-Identifier: GPL-2.0-or-later
// A CD image's cue sheet: which file holds the first data track, in which
// sector format, and where in that file the track starts. Text in, no file
// system call.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// A cue sheet is larger than no real one.
constexpr size_t CUE_SHEET_MAX_BYTES = 65536;

struct CueTrack {
    std::string file;           // as the sheet names it
    bool raw = false;           // MODE1/2352; else MODE1/2048
    uint64_t start_sector = 0;  // INDEX 01 within that file
};

enum CueVerdict : uint8_t { CUE_NOT_CUE, CUE_DAMAGED, CUE_FOUND };

// CUE_NOT_CUE for text that is no cue sheet (no FILE and TRACK lines);
// CUE_DAMAGED, with *why, for one without a MODE1 track this can read.
CueVerdict parse_cue_sheet(std::string_view text, CueTrack* track, std::string* why);
