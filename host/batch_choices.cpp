// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/batch_choices.h"

#include <strings.h>

#include <cstdlib>

#include "host/files/program_name.h"
#include "state/path_field.h"
#include "host/files/setting_text.h"

std::string untypable_reason(const std::string& path) {
    if (path.size() > PATH_MAX_CHARS)
        return "longer than the path field's " + std::to_string(PATH_MAX_CHARS) + " characters";
    // The field drops the other characters without a word: such a path is
    // refused rather than typed as something else.
    for (size_t i = 0; i < path.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(path[i]);
        if (path_field_takes(path[i])) continue;
        const std::string shown = c >= 33 && c < 127 ? std::string("'") + char(c) + "'" : "0x" + hex_byte(c);
        return "the path field does not take the character " + shown + " (at " + std::to_string(i + 1) + ")";
    }
    return {};
}

bool read_batch_choices(BatchChoices* out, std::string* refusal) {
    const char* language = std::getenv("KEST_LANGUAGE");
    if (language == nullptr || strcasecmp(language, "en") == 0) {
        out->language = LANGUAGE_ENGLISH;
    } else if (strcasecmp(language, "fr") == 0) {
        out->language = LANGUAGE_FRENCH;
    } else {
        *refusal = std::string(program_name()) + ": KEST_LANGUAGE=" + printable_ascii(language) +
                   ": must be en (English) or fr (French)";
        return false;
    }
    const char* path = std::getenv("KEST_PATH");
    // A host path typed as in a shell; a DOS path starts with its drive letter.
    out->path = path != nullptr ? home_expanded(path) : DEFAULT_INSTALL_DIR;
    const std::string why = untypable_reason(out->path);
    if (!why.empty()) {
        *refusal = std::string(program_name()) + ": KEST_PATH=" + printable_ascii(out->path) + ": " + why;
        return false;
    }
    return true;
}
