// SPDX-License-Identifier: GPL-2.0-or-later
// The installer's claim on the game's folder: the lock of host/files, and
// the end of the program when another run holds it.
#include "host/game_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "engine/platform_folder.h"
#include "files/dos_path.h"
#include "host/screens_opening.h"
#include "host/files/folder_lock.h"
#include "host/files/paths.h"
#include "host/session.h"

namespace {

bool refused = false;

}  // namespace

bool platform_claim_install_dir(const char* install_dir) {
    FilePath parsed;
    HostPath host;
    // A path that leads nowhere holds no game: the check says so itself.
    struct stat info;
    if (!parse_dos_path(install_dir, &parsed) || !resolve_path(parsed, &host) || !host.exists ||
        stat(host.path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return true;
    std::string refusal;
    if (claim_game_folder(host.path, &refusal)) return true;
    std::fprintf(stderr, "%s\n", refusal.c_str());
    std::fflush(stderr);
    if (isatty(STDERR_FILENO) == 0) host_alert(refusal);
    refused = true;
    host_request_quit();
    return false;
}

bool host_game_folder_refused() { return refused; }

void host_game_folder_reset() {
    refused = false;
    release_game_folder();
}
