// SPDX-License-Identifier: GPL-2.0-or-later
// The record's and the manifest's names in the forms the host takes.
#pragma once
#include <string>

// A name the record keeps with DOS separators (DATA\MAIN.EXE), with the
// host's (DATA/MAIN.EXE).
std::string host_form(std::string name);
// A fixed-size manifest text without the blanks that pad it.
std::string trimmed(const char* text);
