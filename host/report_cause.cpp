// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/report_cause.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "engine/disk_space.h"
#include "files/dos_path.h"
#include "host/files/drives.h"
#include "host/files/errors.h"
#include "host/files/paths.h"
#include "host/files/program_name.h"
#include "state/installer_state.h"
#include "state/messages.h"
#include "host/files/formatted.h"
#include "host/files/translation.h"

namespace {

bool said = false;  // the report on screen has had its line
// Every line printed since the last reset, in order.
std::string causes;

bool is_report(uint8_t state) {
    return state == STATE_FILE_ERROR || state == STATE_DISK_FULL || state == STATE_INSERT_DISK;
}

// The message on screen may be in either language, so both texts of the pair are tried.
bool shows(const MessagePair& pair) {
    return error_message == pair.text[LANGUAGE_ENGLISH] || error_message == pair.text[LANGUAGE_FRENCH];
}

std::string reason(int error) { return error == ENOENT ? tr("no such file or directory") : std::strerror(error); }

// Empty for a drive with no root, so the caller can append the result as it is. Drive 2 is shown
// as C.
std::string drive_said(int8_t drive) {
    const std::string* root = drive_root(drive);
    if (root == nullptr) return "";
    const std::string& origin = drive_origin(drive);
    const char* said = origin.rfind("KEST_DRIVE_", 0) == 0 ? tr("; drive %c: is %s (from the environment, %s)")
                                                           : tr("; drive %c: is %s (from %s)");
    return formatted(said, 'A' + drive, root->c_str(), origin.c_str());
}

// Which host directory the typed path was looked for as, and where its drive
// came from.
std::string bad_path_cause() {
    const std::string typed = install_dir;
    if (typed.empty()) return tr("no path was typed");
    FilePath parsed;
    HostPath host;
    if (!parse_dos_path(install_dir, &parsed))
        return formatted(tr("%s: no path the installer can read"), typed.c_str());
    if (!resolve_path(parsed, &host)) {
        const char letter = static_cast<char>('A' + parsed.drive);
        return formatted(tr("%s: there is no drive %c: (set KEST_DRIVE_%c to the directory that stands for it)"),
                         typed.c_str(), letter, letter);
    }
    // The last failure may concern some other file, so its error counts only when its path is the
    // one looked for; otherwise the directory is taken as simply not there.
    const HostFailure& failed = last_host_failure();
    const int error = failed.path == host.path && failed.error != 0 ? failed.error : ENOENT;
    return formatted(tr("%s is %s, %s"), typed.c_str(), host.path.c_str(),
                     error == ENOENT ? tr("no such directory") : reason(error).c_str()) +
           drive_said(host.drive);
}

// A unit is used from ten of it upwards, and division rounds down: 10239 stays in bytes, 10240 is
// 10 KiB, and one byte short of 10 MiB is 10239 KiB.
std::string sized(uint32_t bytes) {
    if (bytes >= 10U * 1024 * 1024) return formatted(tr("%u MiB"), bytes / (1024 * 1024));
    if (bytes >= 10U * 1024) return formatted(tr("%u KiB"), bytes / 1024);
    return formatted(trn("%u byte", "%u bytes", bytes), bytes);
}

// A full disk and a bad path are told from the installer's own state; any other report relies on
// the last host failure, and without one the result is empty.
std::string cause() {
    if (InstallState == STATE_DISK_FULL) {
        std::string where;
        FilePath parsed;
        HostPath host;
        // When the path does not resolve, `where` stays empty and the sentence still reads without
        // it.
        if (parse_dos_path(install_dir, &parsed) && resolve_path(parsed, &host))
            where = formatted(tr(" on the disk of %s"), host.path.c_str());
        return formatted(tr("too little room%s: %s needed, %s free"), where.c_str(),
                         sized(space_needed_bytes).c_str(), sized(space_free_bytes).c_str());
    }
    if (InstallState == STATE_FILE_ERROR && shows(MSG_BAD_PATH)) return bad_path_cause();
    const HostFailure& failed = last_host_failure();
    if (failed.path.empty()) return "";
    return failed.path + ": " + reason(failed.error);
}

}  // namespace

// An ordinary step between two reports is what allows the second one a line; steps that stay on
// report screens add nothing after the first.
void report_cause_step_begun() {
    if (!is_report(InstallState)) {
        said = false;
        forget_host_failure();  // a cause belongs to the report it led to
        return;
    }
    if (said) return;
    // Set before the cause is sought, so a report with no cause is not looked into again at each
    // step.
    said = true;
    const std::string line = cause();
    if (line.empty()) return;
    // From here on `said` is the printed line, not the flag of the same name.
    const std::string said = formatted(tr("%s: %s\n"), program_name(), line.c_str());
    std::fputs(said.c_str(), stderr);
    causes += said;
}

// A reference to the growing text itself: later causes show up in it, and a reset empties it.
const std::string& report_causes() { return causes; }

// The host failure goes too, or the next run could report one left over from this run.
void report_cause_reset() {
    said = false;
    causes.clear();
    forget_host_failure();
}
