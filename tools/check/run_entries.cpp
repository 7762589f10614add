// SPDX-License-Identifier: GPL-2.0-or-later
#include "tools/check/run_entries.h"

#include <cstring>

#include "state/installer_state.h"
#include "engine/entry_names.h"
#include "engine/install_record.h"

// Walks the manifest by index up to its end marker, copying the names into strings of their own
// while each entry pointer still refers into the manifest.
std::vector<RunEntry> run_entries(bool french) {
    std::vector<RunEntry> out;
    for (uint16_t i = 0; i < MANIFEST_ENTRY_COUNT; ++i) {
        // The result replaces the loop counter itself, so after a jump the walk carries on from
        // the new index instead of returning to the entries passed over.
        i = entry_in_language(i, french ? LANGUAGE_FRENCH : LANGUAGE_ENGLISH);
        const InstallEntry& entry = InstallManifest[i];
        if (is_end_marker(entry)) break;
        char destination[64];
        destination_name(entry, destination);
        char shown[INSTALL_DIR_SIZE] = {};
        entry_shown_name(i, shown);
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
