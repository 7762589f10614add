// SPDX-License-Identifier: GPL-2.0-or-later
// The unattended choices: the language chosen on the title screen
// (KEST_LANGUAGE) and the text typed into the path field (KEST_PATH); the
// batch frontend makes them on the screens, --verify and --dry-run look
// where they lead.
#pragma once
#include <string>

#include "state/installer_state.h"

struct BatchChoices {
    Language language;
    std::string path;                   // as it will be typed
    bool language_from_locale = false;  // KEST_LANGUAGE unset: the locale chose
};

// Reads both settings; false with the stderr line in *refusal for a value
// the title screen or the path field could not take.
bool read_batch_choices(BatchChoices* out, std::string* refusal);
// Why the path field could not take this text, or empty when it could.
std::string untypable_reason(const std::string& path);
