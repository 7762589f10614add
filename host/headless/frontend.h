// SPDX-License-Identifier: GPL-2.0-or-later
// The headless frontend (KEST_HOST=headless): no window; the input script
// stands in for the user, and its end is the end of the run.
#pragma once
#include "host/frontend.h"

extern const Frontend HEADLESS_FRONTEND;
