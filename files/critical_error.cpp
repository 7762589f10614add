// SPDX-License-Identifier: GPL-2.0-or-later
#include "files/critical_error.h"

#include <cstdlib>

namespace {

// While this is null, failed host calls are never repeated; passing null to the setter brings that
// state back.
CriticalErrorHandler installed_handler = nullptr;

}  // namespace

void set_critical_error_handler(CriticalErrorHandler handler) { installed_handler = handler; }

bool retry_host_call(const HostStatus& status) {
    if (status.ok || status.critical < 0 || installed_handler == nullptr) return false;
    uint16_t device_word = status.drive;
    // The check above has ruled out negative codes, so the cast cannot turn -1 into 65535.
    CriticalErrorAnswer answer = installed_handler(device_word, static_cast<uint16_t>(status.critical), nullptr);
    if (answer == CRITICAL_ABORT) std::exit(255);
    return answer == CRITICAL_RETRY;
}
