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

namespace {

bool said = false;  // the report on screen has had its line
std::string causes;

bool is_report(uint8_t state) {
    return state == STATE_FILE_ERROR || state == STATE_DISK_FULL || state == STATE_INSERT_DISK;
}

bool shows(const MessagePair& pair) {
    return error_message == pair.text[LANGUAGE_ENGLISH] || error_message == pair.text[LANGUAGE_FRENCH];
}

std::string reason(int error) { return error == ENOENT ? "no such file or directory" : std::strerror(error); }

std::string drive_said(int8_t drive) {
    const std::string* root = drive_root(drive);
    if (root == nullptr) return "";
    const std::string& origin = drive_origin(drive);
    const char* from = origin.rfind("KEST_DRIVE_", 0) == 0 ? " (from the environment, " : " (from ";
    return std::string("; drive ") + static_cast<char>('A' + drive) + ": is " + *root + from + origin + ")";
}

// Which host directory the typed path was looked for as, and where its drive
// came from.
std::string bad_path_cause() {
    const std::string typed = install_dir;
    if (typed.empty()) return "no path was typed";
    FilePath parsed;
    HostPath host;
    if (!parse_dos_path(install_dir, &parsed)) return typed + ": no path the installer can read";
    if (!resolve_path(parsed, &host)) {
        const char letter = static_cast<char>('A' + parsed.drive);
        return typed + ": there is no drive " + letter + ": (set KEST_DRIVE_" + letter +
               " to the directory that stands for it)";
    }
    const HostFailure& failed = last_host_failure();
    const int error = failed.path == host.path && failed.error != 0 ? failed.error : ENOENT;
    return typed + " is " + host.path + ", " + (error == ENOENT ? "no such directory" : reason(error)) +
           drive_said(host.drive);
}

std::string sized(uint32_t bytes) {
    if (bytes >= 10U * 1024 * 1024) return std::to_string(bytes / (1024 * 1024)) + " MiB";
    if (bytes >= 10U * 1024) return std::to_string(bytes / 1024) + " KiB";
    return std::to_string(bytes) + " bytes";
}

std::string cause() {
    if (InstallState == STATE_DISK_FULL) {
        std::string where;
        FilePath parsed;
        HostPath host;
        if (parse_dos_path(install_dir, &parsed) && resolve_path(parsed, &host))
            where = " on the disk of " + host.path;
        return "too little room" + where + ": " + sized(space_needed_bytes) + " needed, " +
               sized(space_free_bytes) + " free";
    }
    if (InstallState == STATE_FILE_ERROR && shows(MSG_BAD_PATH)) return bad_path_cause();
    const HostFailure& failed = last_host_failure();
    if (failed.path.empty()) return "";
    return failed.path + ": " + reason(failed.error);
}

}  // namespace

void report_cause_step_begun() {
    if (!is_report(InstallState)) {
        said = false;
        forget_host_failure();  // a cause belongs to the report it led to
        return;
    }
    if (said) return;
    said = true;
    const std::string line = cause();
    if (line.empty()) return;
    std::fprintf(stderr, "%s: %s\n", program_name(), line.c_str());
    causes += std::string(program_name()) + ": " + line + "\n";
}

const std::string& report_causes() { return causes; }

void report_cause_reset() {
    said = false;
    causes.clear();
    forget_host_failure();
}
