// SPDX-License-Identifier: GPL-2.0-or-later
// Start-up of the host file layer.
#pragma once

// Reads the drive mapping (KEST_DRIVE_A ... KEST_DRIVE_Z) and the fault plan
// (KEST_FAULTS) from the environment and starts afresh: open handles closed,
// every drive back at its root, the drive holding the process's directory
// current, no critical-error handler, fault counters and space budgets new.
// 0, or 2 after one line on stderr naming the refused setting. May be called
// again to reconfigure.
int host_files_start();
