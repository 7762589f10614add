// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/screens_opening.h"

#include <unistd.h>

#include <cstdio>

#include "state/installer_state.h"
#include "files/platform_files.h"
#include "host/frontend.h"
#include "host/console_record.h"
#include "host/files/formatted.h"
#include "host/files/translation.h"

namespace {

constexpr uint8_t DRIVE_C = 2;

struct ScreensOpening {
    std::string refusal;
    bool screens_opened = false;
    const Frontend* alerting = nullptr;
};
ScreensOpening opening;

void alert(const char* text) {
    if (opening.alerting != nullptr) opening.alerting->alert(text);
}

// The text without the blank lines and blanks around it.
std::string trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \n");
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(" \n") - first + 1);
}

}  // namespace

void before_screens_refuse(const std::string& line) { opening.refusal = line; }

void host_screens_opening() {
    if (opening.screens_opened) return;
    opening.screens_opened = true;
    if (!opening.refusal.empty()) {
        std::fflush(nullptr);  // what the console got so far survives _exit
        std::fprintf(stderr, "%s\n", opening.refusal.c_str());
        std::fflush(stderr);
        _exit(2);
    }
    if (!backup_enabled)
        std::fputs(tr("kest-install: backups are off (switch N): the game's replaced files are not saved "
                      "and no restkes.bat is written\n"),
                   stderr);
    if (!platform_drive_mapped(DRIVE_C)) {
        const char* line =
            tr("kest-install: there is no drive C: set KEST_DRIVE_C to the directory that stands for it, "
               "or mount C in your DOSBox configuration");
        std::fprintf(stderr, "%s\n", line);
        if (start_up_record_kept()) alert(line);
    }
    start_up_record_end();
}

int host_finish(int status) {
    if (status != 0 && start_up_record_kept()) {
        const std::string text = trimmed(start_up_record_text());
        start_up_record_end();
        if (!text.empty()) alert(text.c_str());
    }
    start_up_record_end();
    return status;
}

void host_alert(const std::string& text) { alert(text.c_str()); }

void before_screens_alert_with(const Frontend* frontend) { opening.alerting = frontend; }

void before_screens_reset() { opening = {}; }
