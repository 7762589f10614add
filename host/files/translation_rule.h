// SPDX-License-Identifier: GPL-2.0-or-later
// How gettext picks the messages' language, for the one catalogue there is
// (French): the screens take the same language as the messages.
#pragma once

// `messages_locale` is the locale of LC_MESSAGES in force (the one LC_ALL,
// LC_MESSAGES or LANG chose), `language` the LANGUAGE variable or null. In
// the C locale gettext translates nothing; otherwise LANGUAGE's entries are
// tried in order up to "C", each language without a catalogue passed over,
// and without LANGUAGE the locale's own language counts.
bool french_by_gettext_rule(const char* messages_locale, const char* language);
