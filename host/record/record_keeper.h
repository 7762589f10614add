// SPDX-License-Identifier: GPL-2.0-or-later
// The installer's side of the record: adds each destination as it is noted.
#pragma once

// Forgets the record in use and any failure reported (tests run many
// installations in one process).
void host_record_reset();
