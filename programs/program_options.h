// SPDX-License-Identifier: GPL-2.0-or-later
// The options that every program answers before its own command line.
#pragma once

// When the first argument is --help or -h (prints `usage` on stdout) or
// --version or -V (prints "NAME VERSION"), answers the exit status: 0, or 1
// with a line on stderr when stdout cannot take the text. Otherwise answers
// -1 and prints nothing.
int answer_standard_option(int argc, char** argv, const char* name, const char* usage);
// The same for one argument.
int answer_standard_argument(const char* option, const char* name, const char* usage);
