// SPDX-License-Identifier: GPL-2.0-or-later
// kest-install --dry-run: what an unattended installation with these choices
// would do, worked out from what is there now, writing nothing at all.
#pragma once
#include "host/batch_choices.h"

// Run in the data disk's directory, with the file layer started. Prints on
// stdout a line per entry in the progress lines' words, what would be saved
// into BACK_KES, the restore script's lines and the ways back. 0 when the
// installation would complete, 1 when it would stop (a path the field
// refuses, no game there, too little space, a source that is missing).
int preview_installation(const BatchChoices& choices, bool backups_on);
