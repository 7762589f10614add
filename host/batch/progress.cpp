// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/batch/progress.h"

#include <cstdio>

#include "host/files/program_name.h"
#include "host/files/formatted.h"
#include "host/files/translation.h"

namespace {

// Formats the progress of an installation and writes it to stderr, as plain lines or as a bar
// redrawn in place. progress_start sets the mode and the width that progress_entry goes by, so it
// comes first. A drawn bar leaves its line open; bar_shown carries that fact between calls, and
// end_bar_line closes the line before other text or at the finish.
constexpr uint16_t BAR_CELLS = 24;
constexpr const char* CLEAR_TO_END = "\x1b[K";

bool on_terminal = false;
uint16_t terminal_columns = 80;
bool bar_shown = false;  // the cursor stands at the end of a drawn bar

std::string count_text(const EntryDone& entry) {
    return std::to_string(entry.done) + "/" + std::to_string(entry.total);
}

void write(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stderr);  // NOLINT(cert-err33-c): the console's own text
    std::fflush(stderr);
}

void end_bar_line() {
    if (bar_shown) write("\n");
    bar_shown = false;
}

}  // namespace

// TRANSLATORS: the program's name that starts a line, as in "kest-install: ".
std::string program_lead() { return formatted(tr("%s: "), program_name()); }

std::string entry_line(const EntryDone& entry) {
    return program_lead() + "[" + count_text(entry) + "] " + std::string(entry.name) + " " +
           std::string(entry.action) + "\n";
}

std::string entry_bar(const EntryDone& entry, uint16_t columns) {
    // A total of 0 gives a full bar instead of a division by zero. Otherwise the share is rounded
    // down: 3 of 69 is 72 / 69, one cell.
    const uint32_t filled = entry.total == 0 ? BAR_CELLS : uint32_t{entry.done} * BAR_CELLS / entry.total;
    std::string text = program_lead() + "[";
    for (uint32_t i = 0; i < BAR_CELLS; ++i) text += i < filled ? '#' : '-';
    text += "] " + count_text(entry) + " " + std::string(entry.name) + " " + std::string(entry.action);
    // For 0 or 1 columns the room is 0, so the subtraction cannot wrap to a huge size.
    const size_t room = columns > 1 ? columns - 1u : 0u;
    if (text.size() > room) text.resize(room);
    // Added after the cut, so that narrow terminals still get the whole sequence and no tail of a
    // longer bar stays.
    return "\r" + text + CLEAR_TO_END;
}

void progress_start(bool terminal, uint16_t columns) {
    on_terminal = terminal;
    terminal_columns = columns;
    bar_shown = false;
}

void progress_entry(const EntryDone& entry) {
    if (!on_terminal) {
        write(entry_line(entry));
        return;
    }
    write(entry_bar(entry, terminal_columns));
    bar_shown = true;
}

void progress_text_line(const std::string& line) {
    end_bar_line();
    write(program_lead() + line + "\n");
}

void progress_finish() { end_bar_line(); }
