// SPDX-License-Identifier: GPL-2.0-or-later
// The demo world: a data disk with the installer's screen files, a stand-in
// original installation, and a preview of the title screen.
#pragma once

// Writes, under `dir` (made if missing):
//   disk/            the directory the installer starts in (data/, datadisk/)
//   c/KEST/          an original installation, for KEST_DRIVE_C=dir/c
//   preview.png      the title picture as shown, with both pointers
// disk/ and c/KEST/ are replaced whole. The same bytes every time. 0, or -1
// when a file cannot be written or packed.
int make_demo_world(const char* dir);
