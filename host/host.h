// Start-up of the Linux host beneath the installer: reads the KEST_* settings
// and brings up the file layer, the display and the input devices.
#pragma once
#include <cstdint>

// 0, or 2 after one line on stderr naming the refused setting.
int host_start();
void host_stop();
// Puts the display, the keyboard buffer, the mouse driver, the input script and
// the session back to their start (tests run many installers in one process).
void host_reset();
