// SPDX-License-Identifier: GPL-2.0-or-later
// How a failed host call is told to the file layer.
#pragma once
#include <cstdint>
#include <string>

#include "files/platform_files.h"

enum HostAccess : uint8_t {
    ACCESS_READ,   // reads file data
    ACCESS_WRITE,  // changes the disk: create, write, make directory, rename, flush
    ACCESS_OTHER,
};

HostStatus host_ok();
// The status for errno `error`; the drive concerned is `drive`, or C when the
// path lies on no drive.
HostStatus host_failure(int error, HostAccess access, int8_t drive);

// The last host call that failed, real or planned: what a report screen
// cannot say, the host path and the system's reason.
struct HostFailure {
    std::string path;  // empty: none since the last forget
    int error;
};
void remember_host_failure(const std::string& path, int error);
const HostFailure& last_host_failure();
void forget_host_failure();
