// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/run_report.h"

#include "state/installer_state.h"
#include "state/messages.h"
#include "control/state_machine.h"
#include "engine/backup.h"
#include "engine/entry_names.h"
#include "host/files/formatted.h"
#include "host/files/translation.h"
#include "host/install_place.h"

namespace {

// Only blanks are stripped, inner ones stay: in "  AB C " the first letter is at 2 and the last at
// 5, so 5 - 2 + 1 = 4 characters remain, "AB C".
std::string trimmed(const char* text) {
    std::string s = text;
    const size_t first = s.find_first_not_of(' ');
    // Text of blanks alone, or none at all, has to leave here: substr would throw on a start of
    // npos.
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

// The screen's two lines as one.
std::string joined(const std::string& first, const std::string& second) {
    // A separator goes in only between two texts that both say something, so an empty half leaves
    // no stray blank at either end.
    if (first.empty()) return second;
    if (second.empty()) return first;
    return first + " " + second;
}

// Each half is trimmed before the join, so padding that places it on the screen can't widen the
// single blank between them.
std::string pair_text(const MessagePair& first, const MessagePair& second) {
    return joined(trimmed(message_text(first)), trimmed(message_text(second)));
}

std::string file_error_text() {
    // The message must be the one of the language now chosen: with French chosen, the English text
    // of the same pair gets no file name.
    if (!report_names_current_file(error_message)) return trimmed(error_message);
    char name[INSTALL_DIR_SIZE];
    // Reads the global entry_index, so the caller has to ask before the step moves on to another
    // entry.
    entry_source_name(entry_index, name);
    return joined(trimmed(error_message), trimmed(name));
}

bool has_drive_letter(const std::string& path) {
    // The size test comes first, as path[1] needs two characters. "C:" alone is enough, in either
    // case; what follows the colon isn't looked at.
    return path.size() >= 2 && path[1] == ':' &&
           ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
}

// The install directory as the user can find it: a DOS path as typed, a
// host path as it is on disk (the field holds it in capitals).
std::string shown_dir(const RunSummary& run) {
    // The || binds before the ?:, so an unknown host path also falls back to the field:
    // "/GAMES/IT'S KEST" with host path "/games/It's kest" shows the latter, without a host path
    // the former.
    return has_drive_letter(run.install_dir) || run.host_dir.empty() ? run.install_dir : run.host_dir;
}

// A name in the install directory, after exactly one separator: "C:\" and
// "BACK_KES" make "C:\BACK_KES", as DOS takes no doubled one.
std::string inside(const RunSummary& run, const char* name) {
    const std::string dir = shown_dir(run);
    // The same test as in shown_dir, and it has to stay the same: the separator must suit the path
    // that was picked there.
    const char separator = has_drive_letter(run.install_dir) || run.host_dir.empty() ? '\\' : '/';
    // The empty test guards back(), which is undefined on an empty string. Either kind of slash at
    // the end counts as the separator.
    if (!dir.empty() && (dir.back() == '\\' || dir.back() == '/')) return dir + name;
    return dir + separator + name;
}

std::string where(const RunSummary& run) {
    std::string shown = shown_dir(run);
    // The host path follows in brackets only when it adds something: "C:\KEST
    // (/home/me/dos/KEST)", but a plain "/G/KEST" when both are the same.
    if (run.host_dir.empty() || run.host_dir == shown) return shown;
    return shown + " (" + run.host_dir + ")";
}

// The line with the settings kest-restore needs put before its name.
std::string with_settings(const RunSummary& run, std::string line) {
    // The search runs on the translated line, so a translation must keep the word kest-restore as
    // it is; otherwise the settings are left out. They are inserted as they stand and have to
    // bring their own closing blank.
    const size_t at = line.find("kest-restore");
    if (!run.restore_settings.empty() && at != std::string::npos) line.insert(at, run.restore_settings);
    return line;
}

}  // namespace

// The disk-full and original-game texts depend on the state and language alone; the file error and
// the disk request also read the global error_message, which must be set by then.
std::string report_text(uint8_t state) {
    switch (state) {
    case STATE_DISK_FULL: return trimmed(message_text(MSG_DISK_FULL));
    case STATE_FILE_ERROR: return file_error_text();
    case STATE_ORIGINAL_MISSING: return pair_text(MSG_ORIGINAL_NEEDS, MSG_TO_BE_INSTALLED);
    case STATE_ORIGINAL_INCOMPLETE: return pair_text(MSG_NOT_INSTALLED_1, MSG_NOT_INSTALLED_2);
    case STATE_INSERT_DISK: return trimmed(error_message);
    default: return {};
    }
}

// In single quotes a POSIX shell takes everything literally except the quote itself, so each one
// closes the word, adds an escaped quote and opens it again: IT'S becomes 'IT'\''S'. Backslashes
// of DOS paths need nothing, and empty text still makes one word, ''.
std::string shell_quoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

std::vector<std::string> summary_lines(const RunSummary& run) {
    std::vector<std::string> lines;
    const unsigned installed = run.installed;
    const unsigned total = run.total;
    if (run.complete)
        lines.push_back(formatted(tr("installation complete: %u of %u entries installed in %s"), installed, total,
                                  where(run).c_str()));
    else if (run.installed > 0)
        lines.push_back(formatted(tr("installation not completed: %u of %u entries installed in %s"), installed,
                                  total, where(run).c_str()));
    else lines.push_back(tr("installation not completed: nothing installed"));
    // With no original game found there is nothing saved or added to undo, so the first line is
    // the whole summary.
    if (!run.check_passed) return lines;

    // Built ahead of the branch because the summary ends with it whether backups were on or off.
    const std::string remove_added =
        with_settings(run, formatted(tr("to remove the data disk: kest-restore --remove-added %s"),
                                     shell_quoted(shown_dir(run)).c_str()));
    if (!run.backups_on) {
        lines.push_back(tr("backups off (the N switch): no originals saved, no restore script"));
        lines.push_back(remove_added);
        return lines;
    }
    // trn picks singular or plural by the count it gets, which is why the saved and the kept
    // originals are worded by separate calls.
    std::string saved = formatted(trn("%u original saved in %s", "%u originals saved in %s", run.originals_saved),
                                  run.originals_saved, inside(run, BACKUP_DIRECTORY).c_str());
    if (run.originals_kept > 0)
        saved += formatted(trn(", %u kept there from an earlier run", ", %u kept there from an earlier run",
                               run.originals_kept),
                           run.originals_kept);
    lines.push_back(saved);
    // A missing script is said outright, as the line would otherwise offer a way back that isn't
    // there; --remove-added is still offered after it.
    if (run.restore_script_present)
        lines.push_back(with_settings(
            run, formatted(tr("restore script %s; to put the originals back: kest-restore %s"),
                           inside(run, RESTORE_SCRIPT_NAME).c_str(), shell_quoted(shown_dir(run)).c_str())));
    else lines.push_back(formatted(tr("no restore script could be written in %s"), shown_dir(run).c_str()));
    lines.push_back(remove_added);
    return lines;
}
