// SPDX-License-Identifier: GPL-2.0-or-later
// kest-install: the installer, with what Linux adds around the DOS program:
// --help and --version, the refusal of Linux options and paths, the data
// disk found, and a failure before the screens shown to a desktop user.
#include <vector>

#include <cstdio>

#include "control/command_line.h"
#include "control/installer_main.h"
#include "state/installer_state.h"
#include "host/arguments.h"
#include "host/screens_opening.h"
#include "host/data_disk_search.h"
#include "host/frontend_choice.h"
#include "host/console_record.h"
#include "host/batch_choices.h"
#include "host/files/settings.h"
#include "host/files/translation.h"
#include "programs/program_options.h"
#include "tools/check/disk_check.h"
#include "tools/check/install_preview.h"

namespace {

// The usage, in the user's language.
const char* usage() {
    // The adjacent literals join into one string, so tr receives the whole usage as a single
    // message; changing any word here changes the message it looks up.
    return tr(
        "usage: kest-install [-N | /N] [DISK]\n"
        "       kest-install --verify [DISK]\n"
        "       kest-install --dry-run [-N | /N] [DISK]\n"
        "       kest-install --help | --version\n"
        "Installs the KESTRAVOL data disk into an installed copy of the game, on screens\n"
        "of its own (a window). DISK is the data disk: the directory that holds data/ and\n"
        "datadisk/, or an image or archive of it (a floppy image .img .ima .imz, a CD\n"
        "image .iso or .cue with its .bin, a .zip), read in place; without it the\n"
        "installer takes KEST_DISK, else the current directory when it is the data\n"
        "disk, else the one data disk it finds under /media/$USER, /run/media/$USER,\n"
        "/media and /mnt.\n"
        "\n"
        "  -N, /N         no backups and no restore script (as on DOS, a word that starts\n"
        "                 with / and holds an N does the same, unless it names a path)\n"
        "  -h, --help     this text\n"
        "  -V, --version  the version\n"
        "  --verify       checks the data disk without installing: every file there, and\n"
        "                 the packed ones' check values; with a game at KEST_PATH (default\n"
        "                 C:\\KEST), its installed files against the data disk (exit 0 / 1)\n"
        "  --dry-run      lists what an unattended installation with the batch settings\n"
        "                 would create, replace and save, and the restore script's lines;\n"
        "                 writes nothing (exit 0 when it would start, 1 when it would stop\n"
        "                 at once)\n"
        "Any other word that starts with - is refused.\n"
        "\n"
        "Environment:\n"
        "  KEST_DRIVE_<L>=DIR  the host directory that stands for drive L: (A to Z); a letter\n"
        "                      without one comes from the mount lines of your DOSBox\n"
        "                      configuration, if any\n"
        "  KEST_DISK=DISK      the data disk, as DISK (which wins)\n"
        "  KEST_HOST           sdl (a window, the default with a display), headless, batch\n"
        "  KEST_MOUSE=0        no mouse\n"
        "  KEST_SCALE, KEST_ASPECT, KEST_FULLSCREEN   the window's scale and shape\n"
        "  KEST_LANGUAGE, KEST_PATH   batch: en or fr (by default the locale's language),\n"
        "                      and the install path (C:\\KEST)\n"
        "  KEST_SCRIPT=FILE    headless: the input commands\n"
        "  KEST_TRACE=FILE     one line per step of the installer\n"
        "  KEST_FAULTS=PLAN    makes file operations fail, for tests\n"
        "\n"
        "Exit status: 0 after the screens, whatever happened in them; 255 when the\n"
        "installer's own data files are missing or damaged; 2 for a refused setting or\n"
        "argument; 3 when a headless input script ran out; 1 under KEST_HOST=batch when\n"
        "the installation did not complete, and in the window when it was closed during\n"
        "an installation; 128+N when signal N stopped it (130 for SIGINT, 143 for\n"
        "SIGTERM, 129 for SIGHUP). See kest-install(6).\n");
}

// --verify and --dry-run: in the data disk, on the file layer alone, with
// the batch host's choices of language and path.
int check_without_installing(const InstallArguments& arguments) {
    // A nonzero answer is handed up as the exit status before any setting is read.
    if (int refused = host_files_start()) return refused;
    BatchChoices choices;
    std::string refusal;
    // Read ahead of the branch because both the check and the preview work from these choices. A
    // refused setting ends with 2 and its reason on stderr, and neither of them runs.
    if (!read_batch_choices(&choices, &refusal)) {
        std::fprintf(stderr, "%s\n", refusal.c_str());
        return 2;
    }
    // Tested first: if both flags are set, the check runs and the preview does not.
    if (arguments.verify) {
        const int status = verify_installation(choices.path, choices.language == LANGUAGE_FRENCH);
        // main returns with this status at once and does not reach its own test for 255, so the
        // explanation has to be asked for here.
        if (status != 0) host_explain_missing_data_disk();
        return status;
    }
    // A copy, as arguments is const here and the reader is given a plain array of char pointers.
    std::vector<char*> words = arguments.switch_words;
    // Has to come before the preview, which is handed backup_enabled as the switches left it.
    read_command_line(static_cast<int>(words.size()), words.data());
    return preview_installation(choices, backup_enabled);
}

}  // namespace

// Later stages run only while status is 0, so the first failure decides the result: a 2 from
// host_read_arguments skips the data disk, host_start and the installer, and goes to host_finish
// as 2. Once the standard arguments are dealt with, every return passes through host_finish.
int main(int argc, char** argv) {
    // Comes before the loop because usage() already goes through tr.
    start_translation();
    // All words are looked at before anything else is started, so --help is answered even behind
    // other words. A negative status means the word is not one of these; 0 is a real exit status,
    // hence the test for >= 0.
    for (int i = 1; i < argc; ++i)
        if (int status = answer_standard_argument(argv[i], "kest-install", usage()); status >= 0) return status;
    start_up_record_begin();
    // In place before the arguments are read, the first stage whose failure ends in host_finish.
    host_choose_alert_frontend();
    InstallArguments arguments;
    int status = host_read_arguments(argc, argv, &arguments);
    if (status == 0) status = host_enter_data_disk(arguments.disk);
    // DISK_NOT_CHOSEN is a mark carried in status, not an exit status; it is caught before the
    // other tests so that a cancel ends with 0.
    if (status == DISK_NOT_CHOSEN) return host_finish(0);  // the person said Cancel
    // Leaves before host_start, so neither mode starts the installer's screens; the data disk has
    // been entered by then, and both modes work from inside it.
    if (status == 0 && (arguments.verify || arguments.dry_run))
        return host_finish(check_without_installing(arguments));
    if (status == 0) status = host_start();
    if (status == 0) {
        // The DOS rule reads only the switches: a data disk's path may hold an N.
        std::vector<char*>& words = arguments.switch_words;
        // The array ends with a null as argv does, and the count passed leaves it out: two words
        // become three entries and a count of 2. words is a reference, so the null stays in
        // arguments, which is not used again.
        words.push_back(nullptr);
        // The result is cut to its low byte first: -1 would become 255, and 256 would become 0.
        // host_exit_status then settles the final status, and is asked before host_stop ends the
        // host.
        status = host_exit_status(installer_main(static_cast<int>(words.size()) - 1, words.data()) & 0xFF);
        host_stop();
    }
    // Stands outside the block above, so it also covers a 255 from an earlier stage; after a run
    // of the installer it comes once host_stop is done.
    if (status == 255) host_explain_missing_data_disk();
    return host_finish(status);
}
