// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/files/translation_rule.h"

#include <string_view>

namespace {

// "fr", "fr_FR", "fr_CA.UTF-8", "fr@euro": French; "fro" or "frr" are other languages.
bool names_french(std::string_view name) {
    return name.substr(0, 2) == "fr" && (name.size() == 2 || name[2] == '_' || name[2] == '.' || name[2] == '@');
}

// Only these two names: glibc translates under C.UTF-8 when LANGUAGE asks.
bool names_c_locale(std::string_view name) { return name == "C" || name == "POSIX"; }

}  // namespace

bool french_by_gettext_rule(const char* messages_locale, const char* language) {
    if (messages_locale == nullptr || names_c_locale(messages_locale)) return false;
    if (language == nullptr || *language == '\0') return names_french(messages_locale);
    std::string_view rest = language;
    while (!rest.empty()) {
        const size_t end = rest.find(':');
        const std::string_view entry = rest.substr(0, end);
        if (names_c_locale(entry)) return false;
        if (names_french(entry)) return true;
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    }
    return false;
}
