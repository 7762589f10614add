// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/batch/frontend.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cstring>

#include "state/installer_state.h"
#include "control/language_screen.h"
#include "engine/entry_names.h"
#include "engine/manifest.h"
#include "host/batch/install_place.h"
#include "host/batch/progress.h"
#include "host/batch/report.h"
#include "host/batch/settings.h"
#include "host/key_buffer.h"
#include "input/keyboard.h"
#include "input/platform_input.h"

namespace {

constexpr uint8_t SCAN_BACKSPACE = 0x0E;
constexpr uint8_t CHAR_BACKSPACE = 8;
constexpr uint8_t CHAR_ENTER = 13;
constexpr uint8_t CHAR_ESC = 27;
constexpr uint16_t DEFAULT_COLUMNS = 80;

struct Batch {
    BatchChoices choices = {LANGUAGE_ENGLISH, ""};
    bool loop_reached = false;
    bool check_passed = false;
    uint16_t installed = 0;  // entries installed in this run
    uint16_t count_at_step = 0;
    uint16_t entry_at_step = 0;
    bool directory_existed = false;  // the directory of the entry at entry_at_step
    std::string host_dir;            // the accepted install path on the host
    uint32_t originals_before = 0;
};
Batch batch;

// The entries a complete run installs in the chosen language: those before
// the English-only block, then the English ones or the French ones.
uint16_t entries_in_run() {
    uint16_t count = 0;
    for (uint16_t i = 0; i < MANIFEST_ENTRY_COUNT && !is_end_marker(InstallManifest[i]); ++i) {
        i = entry_in_language(i, batch.choices.language);
        if (is_end_marker(InstallManifest[i])) break;
        ++count;
    }
    return count;
}

uint16_t stderr_columns() {
    winsize size = {};
    if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
    return DEFAULT_COLUMNS;
}

std::string source_text(const InstallEntry& entry) {
    return std::string(entry.source_path, strnlen(entry.source_path, sizeof entry.source_path));
}

void reset() { batch = {}; }

FrontendStart start(std::string* refusal) {
    reset();
    if (!read_batch_choices(&batch.choices, refusal)) return FRONTEND_REFUSED;
    progress_start(isatty(STDERR_FILENO) == 1, stderr_columns());
    return FRONTEND_STARTED;
}

void print_summary() {
    RunSummary run;
    run.complete = install_complete != 0;
    run.check_passed = batch.check_passed;
    run.installed = batch.installed;
    run.total = entries_in_run();
    run.install_dir = install_dir;
    run.host_dir = batch.host_dir;
    run.backups_on = backup_enabled;
    const uint32_t originals_now = count_saved_originals(batch.host_dir);
    run.originals_saved = originals_now > batch.originals_before ? originals_now - batch.originals_before : 0;
    run.originals_kept = batch.originals_before;
    run.restore_script_present = host_entry_exists(batch.host_dir, RESTORE_SCRIPT_NAME);
    for (const std::string& line : summary_lines(run)) progress_text_line(line);
}

void stop() {
    if (!batch.loop_reached) return;  // the installer ended before its screens: it said why
    progress_finish();
    print_summary();
}

// The report screens are read before their step, while the entry and the
// message are still the ones the screen shows.
void step_begun() {
    batch.loop_reached = true;
    batch.count_at_step = installed_count;
    batch.entry_at_step = entry_index;
    const std::string report = report_text(InstallState);
    if (!report.empty()) progress_text_line(report);
    if (InstallState == STATE_INSTALLING && entry_index < MANIFEST_ENTRY_COUNT &&
        is_directory_entry(InstallManifest[entry_index]))
        batch.directory_existed = host_entry_exists(batch.host_dir,
                                                    source_text(InstallManifest[entry_index]).c_str());
}

const char* entry_action(uint16_t index) {
    const InstallEntry& entry = InstallManifest[index];
    if (is_directory_entry(entry))
        return index == batch.entry_at_step && batch.directory_existed ? "already there" : "created";
    return entry.packed == 1 ? "unpacked" : "copied";
}

void print_entry_installed(uint16_t index) {
    char name[INSTALL_DIR_SIZE];
    entry_shown_name(index, name);
    std::string shown = name;
    while (!shown.empty() && shown.back() == ' ') shown.pop_back();
    ++batch.installed;
    progress_entry({batch.installed, entries_in_run(), shown, entry_action(index)});
}

void step_ended(uint8_t state_before) {
    if (state_before == STATE_PATH_ENTRY && InstallState == STATE_CHECK_ORIGINAL) {
        // Before the installer changes directory, and before its first backup.
        batch.host_dir = host_path_of(install_dir);
        batch.originals_before = count_saved_originals(batch.host_dir);
    }
    if (state_before == STATE_CHECK_ORIGINAL && InstallState == STATE_INSTALLING) batch.check_passed = true;
    // A finished entry advances both counts by one; the entry is the one
    // before the new entry_index (after the French jump, too).
    if (state_before == STATE_INSTALLING && installed_count == batch.count_at_step + 1 && entry_index > 0)
        print_entry_installed(static_cast<uint16_t>(entry_index - 1));
}

void frame_presented() {}

// The keys a person would press for these choices, one for each poll that
// finds the buffer empty.
void before_key_test() {
    if (host_key_buffered()) return;
    switch (InstallState) {
    case STATE_CHOOSE_LANGUAGE:
        if (highlighted_flag == batch.choices.language) host_push_key(SCAN_ENTER, CHAR_ENTER);
        else if (batch.choices.language == LANGUAGE_FRENCH) host_push_key(SCAN_F, 'f');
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
        for (char c : batch.choices.path) host_push_key(0, static_cast<uint8_t>(c));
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
};
