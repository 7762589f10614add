// SPDX-License-Identifier: GPL-2.0-or-later
// Start-up of the Linux host beneath the installer: reads the KEST_* settings,
// brings up the file layer and the input devices, and picks the frontend.
#pragma once
#include <cstdint>

// 0, or 2 after one line on stderr naming the refused setting.
int host_start();
// The process's exit status for the installer's own, as the frontend in use
// sees the run; asked before host_stop.
int host_exit_status(int installer_status);
// Names the frontend that puts a failure before the screens in front of the
// person: the one KEST_HOST names, else the default. Start-up names the one
// it picks; call this first, for what fails before start-up.
void host_choose_alert_frontend();
void host_stop();
// Puts the display, the keyboard buffer, the mouse driver, every frontend and
// the session back to their start (tests run many installers in one process).
void host_reset();
