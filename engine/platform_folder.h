// SPDX-License-Identifier: GPL-2.0-or-later
// The game's folder held for one run alone. Implemented in host/.
#pragma once

// Called before anything is written into the install directory. False when
// another installation or restore is running there: the host has said so
// and ends the program; the run must not go on.
bool platform_claim_install_dir(const char* install_dir);
