// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/batch_choices.h"

#include <strings.h>

#include <cstdlib>

#include "host/files/program_name.h"
#include "state/path_field.h"
#include "host/files/formatted.h"
#include "host/files/setting_text.h"
#include "host/files/translation.h"

std::string untypable_reason(const std::string& path) {
    if (path.size() > PATH_MAX_CHARS)
        return formatted(tr("longer than the path field's %u characters"), unsigned{PATH_MAX_CHARS});
    // The field drops the other characters without a word: such a path is
    // refused rather than typed as something else.
    for (size_t i = 0; i < path.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(path[i]);
        if (path_field_takes(path[i])) continue;
        const std::string shown = c >= 33 && c < 127 ? std::string("'") + char(c) + "'" : "0x" + hex_byte(c);
        return formatted(tr("the path field does not take the character %s (at %zu)"), shown.c_str(), i + 1);
    }
    return {};
}

bool read_batch_choices(BatchChoices* out, std::string* refusal) {
    const char* language = std::getenv("KEST_LANGUAGE");
    out->language_from_locale = language == nullptr;
    if (language == nullptr) {
        // Unset, the screens speak the messages' language.
        out->language = messages_in_french() ? LANGUAGE_FRENCH : LANGUAGE_ENGLISH;
    } else if (strcasecmp(language, "en") == 0) {
        out->language = LANGUAGE_ENGLISH;
    } else if (strcasecmp(language, "fr") == 0) {
        out->language = LANGUAGE_FRENCH;
    } else {
        *refusal = formatted(tr("%s: KEST_LANGUAGE=%s: must be en (English) or fr (French)"), program_name(),
                             printable_ascii(language).c_str());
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
