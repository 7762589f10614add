// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/files/translation.h"

#include <libintl.h>

namespace {

constexpr const char* text_domain = "kestravol-installer";

}  // namespace

void start_translation() {}

const char* tr(const char* text) { return dgettext(text_domain, text); }
