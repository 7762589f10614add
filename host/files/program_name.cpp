// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/files/program_name.h"

namespace {

// Holds the caller's pointer without copying, so the string must outlive its use.
const char* name_in_use = "kest-install";

}  // namespace

void set_program_name(const char* name) { name_in_use = name; }

const char* program_name() { return name_in_use; }
