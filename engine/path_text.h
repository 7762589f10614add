// SPDX-License-Identifier: GPL-2.0-or-later
// Building the engine's paths in fixed buffers.
#pragma once
#include <span>

// Appends `text` behind the NUL-ended text in `buffer`, cutting it short
// rather than running past the buffer.
void append_text(std::span<char> buffer, const char* text);
// The same for the rest of a path, "\\NAME...": where the text in `buffer`
// already ends in a separator (a drive's root, "C:\\"), the rest's own
// leading ones are dropped, so that one separator stands between them.
void append_path_rest(std::span<char> buffer, const char* rest);

// The characters of a source path after its last '/' or '\' (the whole path
// when it has neither), trailing blanks included.
const char* entry_file_name(const char* source_path);
