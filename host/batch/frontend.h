// SPDX-License-Identifier: GPL-2.0-or-later
// The batch frontend (KEST_HOST=batch): no display and no user. It makes the
// choices of KEST_LANGUAGE and KEST_PATH on the installer's own screens,
// answers every question with no, and tells on stderr how the run went.
#pragma once
#include "host/frontend.h"

extern const Frontend BATCH_FRONTEND;
