// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/batch/frontend.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cstring>

#include "state/installer_state.h"
#include "control/language_screen.h"
#include "engine/entry_names.h"
#include "engine/manifest.h"
#include "host/batch/progress.h"
#include "host/run_account.h"
#include "host/batch_choices.h"
#include "host/files/translation.h"
#include "host/key_buffer.h"
#include "input/keyboard.h"
#include "input/platform_input.h"

namespace {

constexpr uint8_t SCAN_BACKSPACE = 0x0E;
constexpr uint8_t CHAR_BACKSPACE = 8;
constexpr uint8_t CHAR_ENTER = 13;
constexpr uint8_t CHAR_ESC = 27;
constexpr uint16_t DEFAULT_COLUMNS = 80;

BatchChoices choices;

uint16_t stderr_columns() {
    winsize size = {};
    if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
    return DEFAULT_COLUMNS;
}

void reset() { choices = {LANGUAGE_ENGLISH, "", false}; }

FrontendStart start(std::string* refusal) {
    reset();
    if (!read_batch_choices(&choices, refusal)) return FRONTEND_REFUSED;
    progress_start(isatty(STDERR_FILENO) == 1, stderr_columns());
    return FRONTEND_STARTED;
}

void stop() {
    if (!run_account_loop_reached()) return;  // the installer ended before its screens: it said why
    progress_finish();
    for (const std::string& line : run_account_summary()) progress_text_line(line);
    // A language nobody set is said, and how to set another.
    if (choices.language_from_locale)
        progress_text_line(choices.language == LANGUAGE_FRENCH
                               ? tr("screens in French, the locale's language (KEST_LANGUAGE=en for English)")
                               : tr("screens in English, the locale's language (KEST_LANGUAGE=fr for French)"));
}

void step_begun() {
    if (const std::string& report = run_account_report(); !report.empty()) progress_text_line(report);
}

void step_ended(uint8_t) {
    if (const FinishedEntry* entry = run_account_finished())
        progress_entry({entry->done, entry->total, entry->name, entry->action});
}

void frame_presented() {}

// The keys a person would press for these choices, one for each poll that
// finds the buffer empty.
void before_key_test() {
    if (host_key_buffered()) return;
    switch (InstallState) {
    case STATE_CHOOSE_LANGUAGE:
        if (highlighted_flag == choices.language) host_push_key(SCAN_ENTER, CHAR_ENTER);
        else if (choices.language == LANGUAGE_FRENCH) host_push_key(SCAN_F, 'f');
        else host_push_key(SCAN_E, 'e');
        break;
    case STATE_ASK_AGAIN: host_push_key(SCAN_N, 'n'); break;
    case STATE_WAIT_RETRY:
    case STATE_FINISHED: host_push_key(SCAN_ESC, CHAR_ESC); break;
    default: break;
    }
}

// The path editor waits: the field holds its default text, which is erased
// and replaced by KEST_PATH. The editor reads only the character of a key.
int32_t wait_key() {
    if (!host_key_buffered()) {
        for (size_t i = std::strlen(install_dir); i > 0; --i) host_push_key(SCAN_BACKSPACE, CHAR_BACKSPACE);
        for (char c : choices.path) host_push_key(0, static_cast<uint8_t>(c));
        host_push_key(SCAN_ENTER, CHAR_ENTER);
    }
    return platform_take_key();
}

void pointer_moved(int16_t, int16_t) {}
void video_mode_changed(uint16_t) {}
// Its reports go to standard error; a batch run has no one at a screen.
void alert(const char*) {}

// Only a run that ends complete succeeds; a refused start and the
// installer's missing data files keep their statuses.
int exit_status(int installer_status) {
    if (installer_status != 0) return installer_status;
    return install_complete != 0 ? 0 : 1;
}

}  // namespace

const Frontend BATCH_FRONTEND = {
    .name = "batch",
    .start = start,
    .stop = stop,
    .reset = reset,
    .step_begun = step_begun,
    .step_ended = step_ended,
    .frame_presented = frame_presented,
    .before_key_test = before_key_test,
    .wait_key = wait_key,
    .pointer_moved = pointer_moved,
    .video_mode_changed = video_mode_changed,
    .exit_status = exit_status,
    .alert = alert,
    .choose = nobody_chooses,
};
