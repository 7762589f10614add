// SPDX-License-Identifier: GPL-2.0-or-later
// The account of a run that every host keeps, step by step: the report a
// step shows, the entry it finished, and the summary at the end. The batch
// frontend says it on stderr, the install log keeps it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct FinishedEntry {
    uint16_t done = 0;             // entries installed so far in this run, this one included
    uint16_t total = 0;            // entries a complete run installs
    std::string name;              // DATA\MMULTI.DAT, as the screen names it
    const char* action = nullptr;  // unpacked, copied, created, already there
};

void run_account_reset();
// Called by the session before and after each step, ahead of the frontend.
void run_account_step_begun();
void run_account_step_ended(uint8_t state_before);
// This step's report screen's text, or empty.
const std::string& run_account_report();
// The entry this step finished, or nullptr.
const FinishedEntry* run_account_finished();
// Whether the screens' loop ran at all.
bool run_account_loop_reached();
// Whether the original game was found and the installation began.
bool run_account_installation_began();
// The summary of the run so far.
std::vector<std::string> run_account_summary();
