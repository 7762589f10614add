// SPDX-License-Identifier: GPL-2.0-or-later
// Hands host failures to the installed critical-error handler.
#pragma once
#include "files/platform_files.h"

// After a failed host call: asks the handler, when one is installed and the
// failure is a critical error, what to do. True when the call is to be
// repeated. An answer of abort ends the program with status 255, as DOS ends
// a program whose handler aborts. Ignore and fail both let the operation
// return its failure result.
bool retry_host_call(const HostStatus& status);
