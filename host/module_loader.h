// SPDX-License-Identifier: GPL-2.0-or-later
// The parts of the host that bring large libraries with them (the window and
// SDL with the desktop's libraries, the session bus, libarchive) are modules
// of their own, loaded only by a run that uses them: a batch or headless run
// on a folder maps none of those libraries. A module is looked for beside the
// program (the build tree), then in the installed layout's library folder.
// The module's code calls the program's own functions and reads its state, so
// the program exports its symbols and the module carries no copy of them.
#pragma once
#include <string>

// The table a module exports under `symbol`, loading the module on first use
// (it then stays). `linked` is the table's address where the program links
// the module's code in itself (test programs do), else null. Null, with the
// reason in *why, when the module is missing or cannot be loaded.
const void* host_module_table(const char* module, const char* symbol, const void* linked, std::string* why);
