// SPDX-License-Identifier: GPL-2.0-or-later
// What every host call of the file layer does first: put the call to the
// fault plan, then run it and turn errno into a status.
#pragma once
#include <cerrno>
#include <string>

#include "host/files/faults.h"
#include "host/files/errors.h"

// Runs `call` unless the plan fails it first; the status of whichever decided.
template <typename Call>
inline HostStatus run(FaultOp op, HostAccess access, const std::string& path, int8_t drive, Call call) {
    int planned = planned_failure(op, path);
    if (planned == 0 && call() < 0) planned = errno;
    if (planned == 0) return host_ok();
    remember_host_failure(path, planned);
    return host_failure(planned, access, drive);
}
