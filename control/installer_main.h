// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// The installer's entry: the console checks, the display, the main loop and
// the shutdown. Answers the exit status.
int installer_main(int argc, char** argv);
