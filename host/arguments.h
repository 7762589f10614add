// SPDX-License-Identifier: GPL-2.0-or-later
// The Linux exceptions to the DOS switch rule of the command line, besides
// --help and --version, which the program answers itself.
#pragma once

// 0 for an argument the DOS rule takes (a switch, or anything ignored);
// 2 after one line on stderr for an option that starts with "--" or for an
// argument that starts with "/" and names an existing host file or directory:
// the installer takes no path.
int host_refuse_argument(const char* argument);
