// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/window/settings.h"

#include <cstdlib>

#include "host/files/setting_text.h"
#include "host/files/formatted.h"
#include "host/files/translation.h"

// Turns three environment variables into window settings. Each one that is set and not empty goes
// through its strict parser; the others keep their defaults, and the first bad one ends the
// reading with a refusal.
static bool is_set(const char* value) { return value != nullptr && value[0] != '\0'; }

static bool parse_scale(const char* text, int32_t* scale) {
    int32_t value = 0;
    for (const char* c = text; *c != '\0'; ++c) {
        if (*c < '0' || *c > '9') return false;
        value = value * 10 + (*c - '0');
        // Checked after each digit, so a long number is refused at the first digit that takes it
        // past the limit.
        if (value > SDL_MAX_SCALE) return false;
    }
    // Catches zero, also when written as "000".
    if (value < 1) return false;
    *scale = value;
    return true;
}

static bool parse_switch(const char* text, bool* value) {
    // The empty text is ruled out first, so text[1] is read only when a character precedes it.
    if (text[0] == '\0' || text[1] != '\0' || (text[0] != '0' && text[0] != '1')) return false;
    *value = text[0] == '1';
    return true;
}

bool parse_sdl_settings(const char* scale, const char* aspect, const char* fullscreen, SdlSettings* out,
                        std::string* refusal) {
    // Filled locally, so a refusal leaves the caller's settings untouched.
    SdlSettings settings;
    if (is_set(scale) && !parse_scale(scale, &settings.scale)) {
        *refusal = setting_refusal("KEST_SCALE", scale,
                                   formatted(tr("not a whole scale from 1 to %u"), unsigned{SDL_MAX_SCALE}));
        return false;
    }
    if (is_set(aspect) && !parse_switch(aspect, &settings.aspect)) {
        *refusal = setting_refusal("KEST_ASPECT", aspect, "not 0 or 1");
        return false;
    }
    if (is_set(fullscreen) && !parse_switch(fullscreen, &settings.fullscreen)) {
        *refusal = setting_refusal("KEST_FULLSCREEN", fullscreen, "not 0 or 1");
        return false;
    }
    *out = settings;
    return true;
}

bool read_sdl_settings(SdlSettings* out, std::string* refusal) {
    return parse_sdl_settings(std::getenv("KEST_SCALE"), std::getenv("KEST_ASPECT"),
                              std::getenv("KEST_FULLSCREEN"), out, refusal);
}
