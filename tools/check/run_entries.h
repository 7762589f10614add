// SPDX-License-Identifier: GPL-2.0-or-later
// The entries an installation runs through in a language, as the state
// machine takes them: those before the English-only block, then the English
// ones or the French ones, to the end marker.
#pragma once
#include <string>
#include <vector>

#include "engine/manifest.h"

struct RunEntry {
    const InstallEntry* entry;
    std::string destination;  // below the install directory, "DATA\MISS39.DAT"
    std::string shown;        // as the progress lines name it
};

std::vector<RunEntry> run_entries(bool french);

// The text without its trailing blanks.
std::string trimmed_text(const char* text);
// "DATA\X" as "DATA/X".
std::string host_form(std::string name);
