// SPDX-License-Identifier: GPL-2.0-or-later
// kest-restore: carries out the restore script that kest-install wrote, as
// DOS's COPY would, and with --remove-added removes what the data disk added.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cerrno>
#include <cstring>
#include <string>

#include "host/disk_image/mounted_image.h"
#include "host/files/directories.h"
#include "host/files/drives.h"
#include "host/files/folder_lock.h"
#include "host/files/program_name.h"
#include "host/files/setting_text.h"
#include "host/files/settings.h"
#include "host/files/formatted.h"
#include "host/files/translation.h"
#include "host/record/record_file.h"
#include "programs/program_options.h"
#include "tools/restore/installation_list.h"
#include "tools/restore/restore_run.h"

namespace {

// The usage, in the user's language.
const char* usage() {
    return tr(
        "usage: kest-restore [--dry-run] [--remove-added] [INSTALL_PATH]\n"
        "       kest-restore --list [INSTALL_PATH]\n"
        "Carries out the restkes.bat that kest-install wrote in INSTALL_PATH (default C:\\KEST,\n"
        "a DOS path through KEST_DRIVE_<L>, or a host path): every saved original goes back.\n"
        "  --dry-run       lists what would be done, and does nothing\n"
        "  --remove-added  also removes the files the data disk added, those still as the\n"
        "                  install record's checksums say (the data disk, in KEST_DISK as\n"
        "                  its directory or an image or archive of it, the current\n"
        "                  directory, under the mount points or the floppy image of\n"
        "                  the DOSBox configuration, only for files the record has no\n"
        "                  checksum of), and, once the game is as it was,\n"
        "                  BACK_KES, restkes.bat and the record of the installation\n"
        "  --list          lists each file the record names and its state now, then a\n"
        "                  verdict: exit 0 when the installation is whole, 1 otherwise\n"
        "  --help, --version\n"
        "Exit status: 0 when every line was carried out; 1 when any failed (one line on\n"
        "stderr each); 2 for a refused command line or setting, or a run already going on\n"
        "in the folder; 128+N after signal N. See kest-restore(1).\n");
}

// Returns the status for a refused command line, so that main can report and leave in one
// statement.
int usage_error(const std::string& why) {
    std::fprintf(stderr, tr("kest-restore: %s (see --help)\n"), why.c_str());
    return 2;
}

// Storing the number is all the handler does: it may interrupt any code, and stdio or memory
// allocation is not allowed in a signal handler.
void on_stop_signal(int number) { restore_stop_signal = number; }

// A signal ends the run between two files, never in the middle of one.
void install_stop_signals() {
    struct sigaction action {};
    action.sa_handler = on_stop_signal;
    sigemptyset(&action.sa_mask);
    // With SA_RESTART, a read or write that the signal interrupts is resumed where the system can,
    // instead of failing with EINTR in the middle of a copy.
    action.sa_flags = SA_RESTART;
    sigset_t stops;
    sigemptyset(&stops);
    // Handlers go in first and the unblocking follows the loop. A blocked signal already pending
    // is delivered as soon as it is unblocked, and without its handler it would kill the process.
    for (int number : {SIGINT, SIGTERM, SIGHUP}) {
        sigaction(number, &action, nullptr);
        sigaddset(&stops, number);
    }
    // A signal blocked by whoever started us still stops the run.
    sigprocmask(SIG_UNBLOCK, &stops, nullptr);
}

// A data disk that is an image is read where it lies, below its own path;
// the install path is still taken from the process's directory.
bool open_disk_image(std::string* disk_dir) {
    struct stat info;
    // stat follows symbolic links, so a link to an image file is treated as the image and a link
    // to a directory as the directory.
    if (stat(disk_dir->c_str(), &info) != 0) {
        // As kest-install says it: a disk named but not there is a setting to mend.
        std::fprintf(stderr, "%s\n", setting_refusal("KEST_DISK", *disk_dir, std::strerror(errno)).c_str());
        return false;
    }
    // Whatever is not a regular file, a directory above all, stays as named: true here means go on
    // with *disk_dir unchanged.
    if (!S_ISREG(info.st_mode)) return true;
    std::string why;
    if (!mount_disk_image(absolute_host_path(*disk_dir), &why)) {
        std::fprintf(stderr, "%s\n", setting_refusal("KEST_DISK", *disk_dir, why).c_str());
        return false;
    }
    // From here the caller's string names the directory of the mounted data disk instead of the
    // image file. On the failing paths above it keeps the user's text, which the messages quote.
    leave_image_directory();
    *disk_dir = image_data_disk_directory();
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    start_translation();
    set_program_name("kest-restore");
    // A status of 0 or more means the option was answered and the program is done; a negative one
    // lets the parsing below go on.
    if (int status = answer_standard_option(argc, argv, "kest-restore", usage()); status >= 0) return status;
    RestoreOptions options;
    bool list = false;
    const char* install_path = nullptr;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--dry-run") {
            options.dry_run = true;
        } else if (argument == "--remove-added") {
            options.remove_added = true;
        } else if (argument == "--list") {
            list = true;
        } else if (argument.size() > 1 && argument[0] == '-') {
            // A lone "-" has size 1 and is taken as an install path, as is an empty argument; "-x"
            // or "--lst" ends here.
            return usage_error(formatted(tr("unknown option %s"), argument.c_str()));
        } else if (install_path != nullptr) {
            return usage_error(tr("more than one install path"));
        } else {
            // Points into argv, which lasts as long as the process; a pointer into argument would
            // dangle after this turn of the loop.
            install_path = argv[i];
        }
    }
    // Checked after the loop, so the order in which the options were given makes no difference.
    if (list && (options.dry_run || options.remove_added))
        return usage_error(tr("--list goes with neither --dry-run nor --remove-added"));
    if (install_path == nullptr) install_path = "C:\\KEST";
    // Has to succeed before the calls below that turn paths into host paths; a failure counts as a
    // refused setting, status 2.
    if (host_files_start() != 0) return 2;
    const char* disk = std::getenv("KEST_DISK");
    // An empty KEST_DISK counts as unset.
    if (disk != nullptr && disk[0] != '\0') options.disk_dir = home_expanded(disk);
    // The disk is looked at only by the two modes that may need it, so a plain restore does not
    // fail over a KEST_DISK that is missing or cannot be mounted.
    if ((options.remove_added || list) && !options.disk_dir.empty() && !open_disk_image(&options.disk_dir))
        return 2;
    // Progress is for a terminal only; output sent to a file or a pipe goes without it.
    options.progress = isatty(STDOUT_FILENO) == 1;
    std::string install_dir;
    if (!install_dir_host_path(install_path, &install_dir)) {
        std::fprintf(stderr, tr("kest-restore: %s: no such directory\n"), install_path);
        return 1;
    }
    // The folder as the file layer finds it, so that its paths are confined beneath it.
    std::string located;
    std::string refusal;
    // The claim is tried only when the folder was located. If refusal is still empty afterwards,
    // no reason was given, and the general message is printed in its place.
    if (!host_locate(install_path, &located) || !claim_game_folder(located, &refusal)) {
        std::fprintf(stderr, "%s\n",
                     refusal.empty() ? formatted(tr("kest-restore: %s cannot be locked"), located.c_str()).c_str()
                                     : refusal.c_str());
        return 2;
    }
    // Up to this point a stop signal has whatever effect the process started with; from here on it
    // is only recorded. Set up before the run starts, so that no file is touched without the
    // handlers in place.
    install_stop_signals();
    // Used by the listing alone; run_restore gets the same directory through options.disk_dir.
    DiskSource source;
    source.given = options.disk_dir;
    const int status = list ? list_installation(install_dir, &source) : run_restore(install_dir, options);
    // Standard output is buffered, so a full disk or another write error may show only at this
    // flush. The failure replaces the status of the run, since a result that was not fully written
    // must not pass for a success.
    if (std::fflush(stdout) != 0) {
        std::fprintf(stderr, tr("kest-restore: cannot write to the standard output\n"));
        return 1;
    }
    return status;
}
