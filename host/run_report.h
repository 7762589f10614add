// SPDX-License-Identifier: GPL-2.0-or-later
// What a run says in words, on the batch frontend's stderr and in the
// install log: the text of a report screen, and the closing summary.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The text the screen of `state` reports, on one line, in the chosen
// language, from the catalogue (and the failing file's name where the screen
// shows it); empty for a state that reports nothing. Read before the step
// runs, while the entry and the message are those it shows.
std::string report_text(uint8_t state);

struct RunSummary {
    bool complete;
    bool check_passed;        // the original game was found: the run began
    uint16_t installed;       // entries installed in this run
    uint16_t total;           // entries a complete run installs
    std::string install_dir;  // as the field holds it
    std::string host_dir;     // where it lies on the host
    bool backups_on;
    uint32_t originals_saved;  // by this run
    uint32_t originals_kept;   // in BACK_KES before this run
    bool restore_script_present;
    // Before each kest-restore: the settings it needs that this run had
    // without them ("KEST_DRIVE_C='/home/me/dos' " for a folder chosen in a box).
    std::string restore_settings = {};
};

std::vector<std::string> summary_lines(const RunSummary& run);
// The text as one word for a POSIX shell.
std::string shell_quoted(const std::string& text);
