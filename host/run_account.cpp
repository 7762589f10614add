// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/run_account.h"

#include <cstring>

#include "engine/entry_names.h"
#include "engine/manifest.h"
#include "host/files/drives.h"
#include "host/install_place.h"
#include "host/run_report.h"
#include "state/installer_state.h"
#include "host/files/translation.h"

namespace {

struct Account {
    bool loop_reached = false;
    bool check_passed = false;
    uint16_t installed = 0;  // entries installed in this run
    uint16_t count_at_step = 0;
    uint16_t entry_at_step = 0;
    bool directory_existed = false;  // the directory of the entry at entry_at_step
    std::string host_dir;            // the accepted install path on the host
    uint32_t originals_before = 0;
    std::string report;
    bool finished = false;
    FinishedEntry entry;
};

Account account;

std::string source_text(const InstallEntry& entry) {
    return std::string(entry.source_path, strnlen(entry.source_path, sizeof entry.source_path));
}

const char* entry_action(uint16_t index) {
    const InstallEntry& entry = InstallManifest[index];
    if (is_directory_entry(entry))
        return index == account.entry_at_step && account.directory_existed ? tr("already there") : tr("created");
    return entry.packed == 1 ? tr("unpacked") : tr("copied");
}

}  // namespace

void run_account_reset() { account = {}; }

// The report screens are read before their step, while the entry and the
// message are still the ones the screen shows.
void run_account_step_begun() {
    account.loop_reached = true;
    account.finished = false;
    account.count_at_step = installed_count;
    account.entry_at_step = entry_index;
    if (InstallState == STATE_INSTALLING && entry_index < MANIFEST_ENTRY_COUNT &&
        is_directory_entry(InstallManifest[entry_index]))
        account.directory_existed = host_entry_exists(account.host_dir,
                                                      source_text(InstallManifest[entry_index]).c_str());
    account.report = report_text(InstallState);
}

void run_account_step_ended(uint8_t state_before) {
    if (state_before == STATE_PATH_ENTRY && InstallState == STATE_CHECK_ORIGINAL) {
        // Before the installer changes directory, and before its first backup.
        account.host_dir = host_path_of(install_dir);
        account.originals_before = count_saved_originals(account.host_dir);
    }
    if (state_before == STATE_CHECK_ORIGINAL && InstallState == STATE_INSTALLING) account.check_passed = true;
    // A finished entry advances both counts by one; the entry is the one
    // before the new entry_index (after the French jump, too).
    if (state_before != STATE_INSTALLING || installed_count != account.count_at_step + 1 || entry_index == 0)
        return;
    const auto index = static_cast<uint16_t>(entry_index - 1);
    char name[INSTALL_DIR_SIZE] = {};
    entry_shown_name(index, name);
    std::string shown = name;
    while (!shown.empty() && shown.back() == ' ') shown.pop_back();
    ++account.installed;
    account.entry = {account.installed, entries_in_run(current_language), shown, entry_action(index)};
    account.finished = true;
}

const std::string& run_account_report() { return account.report; }

const FinishedEntry* run_account_finished() { return account.finished ? &account.entry : nullptr; }

bool run_account_loop_reached() { return account.loop_reached; }

bool run_account_installation_began() { return account.check_passed; }

std::vector<std::string> run_account_summary() {
    RunSummary run;
    run.complete = install_complete != 0;
    run.check_passed = account.check_passed;
    run.installed = account.installed;
    run.total = entries_in_run(current_language);
    run.install_dir = install_dir;
    run.host_dir = account.host_dir;
    // A drive mapped to a folder chosen in this run is unknown to a later
    // kest-restore, which reads restkes.bat's DOS paths: the ways back give it.
    const char letter = static_cast<char>(install_dir[0] & ~0x20);
    if (install_dir[1] == ':' && letter >= 'A' && letter <= 'Z') {
        const auto drive = static_cast<int8_t>(letter - 'A');
        if (drive_origin(drive) == FOLDER_CHOSEN_ORIGIN && drive_root(drive) != nullptr)
            run.restore_settings = std::string("KEST_DRIVE_") + letter + "=" + shell_quoted(*drive_root(drive)) +
                                   " ";
    }
    run.backups_on = backup_enabled;
    const uint32_t originals_now = count_saved_originals(account.host_dir);
    run.originals_saved = originals_now > account.originals_before ? originals_now - account.originals_before : 0;
    run.originals_kept = account.originals_before;
    run.restore_script_present = host_entry_exists(account.host_dir, RESTORE_SCRIPT_NAME);
    return summary_lines(run);
}
