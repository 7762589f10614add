// SPDX-License-Identifier: GPL-2.0-or-later
// The name that starts every line a program writes on stderr: the file layer
// and the settings are shared by several programs, and each speaks as itself.
#pragma once

// "kest-install" until a program names itself.
void set_program_name(const char* name);
const char* program_name();
