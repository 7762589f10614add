// SPDX-License-Identifier: GPL-2.0-or-later
// What the programs say outside the screens, in the user's language. The
// screens keep the installer's own catalogue; everything on stderr, stdout and
// in the message boxes goes through tr(), which xgettext collects into po/.
#pragma once

// Binds the programs' message catalogue and takes the language from the
// environment (LANGUAGE, LC_ALL, LC_MESSAGES, LANG) as gettext does.
void start_translation();

// The text in the user's language, or `text` itself when it has none.
const char* tr(const char* text);
