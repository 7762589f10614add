// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/files/errors.h"

#include <cerrno>

namespace {

// Turns an errno and the kind of access into a HostStatus, telling a full disk apart from errors
// that carry a critical code, and keeps one shared record of the last failure, which callers set,
// read and clear themselves: host_failure never touches it.
constexpr uint8_t DRIVE_C = 2;

HostFailure last_failure = {"", 0};

// -1 means no critical error, as for EROFS on a read; EIO gives a different code for each kind of
// access.
int16_t critical_code(int error, HostAccess access) {
    switch (error) {
    case EROFS: return access == ACCESS_WRITE ? CRITICAL_WRITE_PROTECTED : -1;
    case ENOMEDIUM:
    case ENODEV:
    case ENXIO: return CRITICAL_DRIVE_NOT_READY;
    case EIO:
        if (access == ACCESS_READ) return CRITICAL_READ_FAULT;
        if (access == ACCESS_WRITE) return CRITICAL_WRITE_FAULT;
        return CRITICAL_GENERAL_FAILURE;
    default: return -1;
    }
}

}  // namespace

HostStatus host_ok() { return HostStatus{true, false, -1, 0}; }

HostStatus host_failure(int error, HostAccess access, int8_t drive) {
    HostStatus status{};
    status.ok = false;
    status.disk_full = error == ENOSPC || error == EDQUOT;
    status.critical = critical_code(error, access);
    status.drive = drive >= 0 ? static_cast<uint8_t>(drive) : DRIVE_C;
    return status;
}

void remember_host_failure(const std::string& path, int error) { last_failure = {path, error}; }

const HostFailure& last_host_failure() { return last_failure; }

void forget_host_failure() { last_failure = {"", 0}; }
