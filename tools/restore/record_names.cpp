// SPDX-License-Identifier: GPL-2.0-or-later
#include "tools/restore/record_names.h"

// Puts stored names into the forms used for lookup: backslashes become slashes, and only trailing
// blanks are cut.
std::string host_form(std::string name) {
    for (char& c : name)
        if (c == '\\') c = '/';
    return name;
}

std::string trimmed(const char* text) {
    std::string out = text;
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}
