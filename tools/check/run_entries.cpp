// SPDX-License-Identifier: GPL-2.0-or-later
#include "tools/check/run_entries.h"

#include <cstring>

#include "state/installer_state.h"
#include "engine/install_record.h"

std::vector<RunEntry> run_entries(bool french) {
    std::vector<RunEntry> out;
    for (uint16_t i = 0; i < MANIFEST_ENTRY_COUNT; ++i) {
        if (i == ENGLISH_ONLY_FIRST && french) i = FRENCH_ONLY_FIRST;
        const InstallEntry& entry = InstallManifest[i];
        if (is_end_marker(entry)) break;
        char destination[64];
        destination_name(entry, destination);
        char shown[INSTALL_DIR_SIZE] = {};
        std::strncpy(shown, entry.source_path, std::min(sizeof entry.source_path, sizeof shown - 1));
        to_backslashes(shown);
        entry_display_name(shown, entry);
        out.push_back({&entry, destination, trimmed_text(shown)});
    }
    return out;
}

std::string trimmed_text(const char* text) {
    std::string out = text;
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

std::string host_form(std::string name) {
    for (char& c : name)
        if (c == '\\') c = '/';
    return name;
}
