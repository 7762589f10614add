// SPDX-License-Identifier: GPL-2.0-or-later
// The lines the batch frontend writes on stderr while entries are installed:
// one plain line each, or one bar redrawn in place on a terminal. Each starts
// with the program's name, as every line on stderr does.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

struct EntryDone {
    uint16_t done;            // entries installed so far in this run, this one included
    uint16_t total;           // entries a complete run installs
    std::string_view name;    // DATA\MMULTI.DAT, as the screen names it
    std::string_view action;  // unpacked, copied, created ...
};

// "kest-install: " and the same before every line below.
std::string program_lead();
// "kest-install: [12/69] DATA\MMULTI.DAT unpacked" and a line feed.
std::string entry_line(const EntryDone& entry);
// Carriage return, the name, the bar, the count and the entry, no wider than
// `columns` - 1 so that the terminal never wraps it, then the rest of the
// line cleared.
std::string entry_bar(const EntryDone& entry, uint16_t columns);

// Writes entries to stderr as lines, or as a bar when stderr is a terminal;
// every other line first ends the bar's line, so the bar's last state stays.
void progress_start(bool terminal, uint16_t columns);
void progress_entry(const EntryDone& entry);
void progress_text_line(const std::string& line);
void progress_finish();
