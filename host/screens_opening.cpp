// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/screens_opening.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "state/installer_state.h"
#include "files/platform_files.h"
#include "host/frontend.h"
#include "host/console_record.h"
#include "host/files/drives.h"
#include "host/files/formatted.h"
#include "host/files/program_name.h"
#include "host/files/translation.h"
#include "host/folder_chooser.h"

namespace {

// Drives are counted from A as 0, so C is 2.
constexpr int8_t DRIVE_C = 2;

// What start-up leaves for the moment the screens open. An empty refusal means none; alerting is
// borrowed, so the frontend must outlive its use here.
struct ScreensOpening {
    std::string refusal;
    bool screens_opened = false;
    const Frontend* alerting = nullptr;
};
ScreensOpening opening;

// With no frontend named the text is dropped; callers that need it seen in any case write it to
// stderr themselves.
void alert(const char* text) {
    if (opening.alerting != nullptr) opening.alerting->alert(text);
}

// The text without the blank lines and blanks around it.
std::string trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \n");
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(" \n") - first + 1);
}

// Where the folder chooser starts. An unset, empty or relative HOME gives the root, so the path is
// always absolute.
const char* home() {
    const char* value = std::getenv("HOME");
    return value != nullptr && *value == '/' ? value : "/";
}

// No drive C:, and no terminal: the person may choose the folder that stands
// for it with the desktop's chooser, or go on and type a host path on the
// path screen. The folder chosen maps C: for this run.
void ask_for_drive_c(const char* line) {
    const std::string said = std::string(line) + "\n\n";
    // Without a chooser a question would have no use, so the box only tells of the other way,
    // typing a host path.
    if (!folder_chooser_found()) {
        alert((said + tr("On the path screen, the game's folder may also be typed as a host path "
                         "(such as /home/me/dos/KEST)."))
                  .c_str());
        return;
    }
    const std::string buttons[] = {tr("Choose the folder of drive C:"), tr("Go on without")};
    const std::string text = said + tr("Choose the folder that stands for drive C: (the one that holds the "
                                       "game's folder, KEST), or go on and type the game's folder as a host "
                                       "path on the path screen (such as /home/me/dos/KEST).");
    // Only button 0 goes on to the chooser: 1 is the choice to go on without, and -1 means that no
    // box could be shown.
    if (host_ask(text, buttons) != 0) return;
    std::string folder;
    // A chooser left without a folder changes nothing: C: stays unmapped and the screens open all
    // the same.
    if (choose_folder(tr("The folder that stands for drive C:"), home(), &folder) != FOLDER_CHOSEN) return;
    map_chosen_drive(DRIVE_C, folder);
    std::fprintf(stderr, tr("%s: drive C: is %s (the folder chosen)\n"), program_name(), folder.c_str());
}

}  // namespace

// Only stores the line; a run that never switches to the indexed mode isn't stopped by it.
void before_screens_refuse(const std::string& line) { opening.refusal = line; }

void host_screens_opening() {
    // The mode may be set again later in a run; the checks and their lines belong to the first
    // time only.
    if (opening.screens_opened) return;
    opening.screens_opened = true;
    if (!opening.refusal.empty()) {
        std::fflush(nullptr);  // what the console got so far survives _exit
        std::fprintf(stderr, "%s\n", opening.refusal.c_str());
        std::fflush(stderr);
        // _exit runs no exit handlers or destructors and flushes no streams, hence the flushes by
        // hand above.
        _exit(2);
    }
    if (!backup_enabled)
        std::fputs(tr("kest-install: backups are off (switch N): the game's replaced files are not saved "
                      "and no restkes.bat is written\n"),
                   stderr);
    if (!platform_drive_mapped(static_cast<uint8_t>(DRIVE_C))) {
        const char* line =
            tr("kest-install: there is no drive C: set KEST_DRIVE_C to the directory that stands for it, "
               "or mount C in your DOSBox configuration");
        std::fprintf(stderr, "%s\n", line);
        // Has to be asked before the record ends below, since a record still kept is what tells
        // that the person needs a box.
        if (start_up_record_kept()) ask_for_drive_c(line);
    }
    // From here on host_finish finds no record, so a later failure isn't put in a start-up box.
    start_up_record_end();
}

int host_finish(int status) {
    if (status != 0 && start_up_record_kept()) {
        // Copied out before the record is ended, then shown.
        const std::string text = trimmed(start_up_record_text());
        start_up_record_end();
        if (!text.empty()) alert(text.c_str());
    }
    // Also reached after the branch above has ended the record, so ending it twice must stay
    // harmless. A run with status 0 drops it here unshown.
    start_up_record_end();
    return status;
}

void host_alert(const std::string& text) { alert(text.c_str()); }

int host_ask(const std::string& text, std::span<const std::string> buttons) {
    // Callers must treat -1 as no answer, not as a button.
    if (opening.alerting == nullptr || isatty(STDERR_FILENO) == 1) return -1;
    return opening.alerting->choose(text.c_str(), buttons);
}

void before_screens_alert_with(const Frontend* frontend) { opening.alerting = frontend; }

// Clears the once-only mark as well, so the next switch to the indexed mode checks everything
// again.
void before_screens_reset() { opening = {}; }
