// SPDX-License-Identifier: GPL-2.0-or-later
// What the programs say outside the screens, in the user's language. The
// screens keep the installer's own catalogue; everything on stderr, stdout and
// in the message boxes goes through tr(), which xgettext collects into po/.
#pragma once
#include <cstdint>

// Binds the programs' message catalogue and takes the language from the
// environment (LANGUAGE, LC_ALL, LC_MESSAGES, LANG) as gettext does. Only the
// messages follow the locale: numbers, the trace, the character rules of
// paths and the files written stay as they are everywhere.
void start_translation();

// The text in the user's language, or `text` itself when it has none. A
// printf format keeps its conversions, which the compiler checks through it.
__attribute__((format_arg(1))) const char* tr(const char* text);
// The same for a text that names a count: `singular` or `plural` as the
// language's rule for `count` has it (French takes the singular for 0 and 1).
__attribute__((format_arg(1))) __attribute__((format_arg(2))) const char* trn(const char* singular,
                                                                              const char* plural, uint32_t count);

// Marks a text of a table for xgettext; tr() translates it where it is used.
constexpr const char* tr_noop(const char* text) { return text; }

// Whether the messages are French, as gettext chooses their language: the
// screens follow it when no language is set for them.
bool messages_in_french();
