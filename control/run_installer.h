// SPDX-License-Identifier: GPL-2.0-or-later
// The installer's run between the display's opening and its closing: the
// opening steps, the main loop and the closing steps.
#pragma once

void run_installer();
// Makes the drive named by the first character of install_dir current.
void select_install_drive();
