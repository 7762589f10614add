// SPDX-License-Identifier: GPL-2.0-or-later
// What carrying out a restore script would do, worked out before anything is
// written: DOS's COPY on the host's files, kept inside the game's directory.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/restore/script_reader.h"

struct PlannedCopy {
    uint32_t line;
    std::string from;  // host paths
    std::string to;
};

struct LineProblem {
    uint32_t line;  // 0: the script as a whole
    std::string why;
};

struct RestorePlan {
    std::vector<PlannedCopy> copies;    // in the script's order
    std::vector<LineProblem> failures;  // lines that cannot be carried out, the skipped ones too
    std::vector<LineProblem> notes;     // wildcards that match nothing: nothing to do
};

// `install_dir` is the canonical host path of the game's directory. A copy
// is planned only from a file inside it onto a place inside it, never into
// its BACK_KES, onto the script itself or onto its own source.
// `saves_on_record` tells that the install record shows a run that got as far
// as writing files (a sum of what it installed or saved), or cannot be read:
// BACK_KES was made then, and a wildcard line into a BACK_KES that is gone
// fails. Otherwise such a line is only noted when no other line of the script
// takes a file from BACK_KES: the installer writes the script's first line
// before it makes BACK_KES, and saves nothing before it has made it, so a run
// stopped in between leaves nothing to copy back.
RestorePlan plan_restore(const std::string& install_dir, const RestoreScript& script, bool saves_on_record = true);

// `path` below `dir` as "DATA/MAIN.EXE", or the whole path when it is not below it.
std::string shown_path(const std::string& dir, const std::string& path);
// Whether `path` lies below `dir` (both canonical host paths).
bool lies_below(const std::string& path, const std::string& dir);
