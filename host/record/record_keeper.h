// SPDX-License-Identifier: GPL-2.0-or-later
// The installer's side of the record: adds each destination as it is noted.
#pragma once

// At the end of the program: the size and SHA-256 of every destination this
// process wrote, and of the copies of the originals in BACK_KES, in one write.
void host_record_finish();

// Forgets the record in use and any failure reported (tests run many
// installations in one process).
void host_record_reset();
