// SPDX-License-Identifier: GPL-2.0-or-later
#include "control/state_machine.h"

#include "state/installer_state.h"
#include "control/language_screen.h"
#include "state/messages.h"
#include "control/path_entry.h"
#include "engine/entry_names.h"
#include "engine/install_entry.h"
#include "engine/manifest.h"
#include "engine/original_check.h"
#include "files/file_services.h"
#include "input/keyboard.h"
#include "screen/font.h"
#include "screen/pointer.h"
#include "screen/shapes.h"
#include "screen/sprite.h"
#include "screen/back_buffer.h"

namespace {

// Runs one step of the installer for each turn of the main loop, chosen by InstallState. A step
// draws its screen, does its work and may store the next state, which runs on the following turn.
// Steps that leave out restore_background draw over the screen before them, and so the question
// appears below a report. entry_index and installed_count carry an install from step to step;
// reports and completion set them back to 0, but a request for the disk keeps them so that the
// install can go on.
constexpr uint8_t GOLD = 17;
constexpr uint8_t SKY = 18;
constexpr uint8_t LEAF = 19;
constexpr uint8_t WHITE = 255;
constexpr uint8_t BUSY_POINTER = 0;

// The three spans that texts are centred on (screen pixels).
void draw_wide(uint16_t row, const char* text, uint8_t colour) { draw_text_centered(88, 235, row, text, colour); }
void draw_narrow(uint16_t row, const char* text, uint8_t colour) {
    draw_text_centered(92, 235, row, text, colour);
}

void reset_run() {
    entry_index = 0;
    installed_count = 0;
}

// A report screen: one frame, then the question.
void report_then_ask() {
    reset_run();
    // The question does not clear the screen, so the report stays visible above it.
    InstallState = STATE_ASK_AGAIN;
}

void step_path_entry() {
    restore_background();
    enter_install_path();
}

void step_disk_full() {
    restore_background();
    draw_text_centered(88, 224, 66, message_text(MSG_DISK_FULL), SKY);
    report_then_ask();
}

void step_file_error() {
    restore_background();
    draw_wide(66, error_message, SKY);
    if (report_names_current_file(error_message)) {
        char name[INSTALL_DIR_SIZE];
        entry_source_name(entry_index, name);
        draw_narrow(84, name, WHITE);
    }
    // Has to come last: it sets entry_index to 0, and the file name above is made from that index.
    report_then_ask();
}

void step_check_original() {
    restore_background();
    draw_narrow(84, message_text(MSG_CHECKING_1), SKY);
    draw_narrow(90, message_text(MSG_CHECKING_2), SKY);
    // The check runs inside this step and the loop shows a frame only after it, so without this
    // call the text would not be seen while the check works.
    present_frame();
    check_original_install();
}

void step_report_pair(const MessagePair& first, const MessagePair& second) {
    restore_background();
    draw_narrow(84, message_text(first), SKY);
    draw_narrow(90, message_text(second), SKY);
    report_then_ask();
}

const MessagePair& installing_caption(const InstallEntry& entry) {
    // The directory test comes first, so `packed` decides only for entries that are files.
    if (is_directory_entry(entry)) return MSG_CREATING_DIR;
    if (entry.packed == 1) return MSG_UNPACKING;
    return MSG_INSTALLING_FILE;
}

void draw_overall_bar() {
    // Multiplies before dividing, because the other order would give 0 in whole numbers until the
    // count reached the total.
    const uint32_t w = installed_count * PROGRESS_BAR_WIDTH / PROGRESS_TOTAL;
    draw_bar(154, 246, static_cast<uint16_t>(2 * w), 18, GOLD);
}

void step_installing() {
    current_pointer = &SpriteBank[BUSY_POINTER];
    // Must come before the lines below, since the entry, its caption and its name are all taken
    // from this index.
    entry_index = entry_in_language(entry_index, current_language);
    restore_background();
    const InstallEntry& entry = InstallManifest[entry_index];
    draw_wide(66, message_text(installing_caption(entry)), SKY);
    char name[INSTALL_DIR_SIZE];
    entry_shown_name(entry_index, name);
    draw_narrow(84, name, SKY);
    draw_overall_bar();
    install_next_entry();
    // Drawn a second time because install_next_entry may have raised the count; the frame shown
    // after the step then has the new length.
    draw_overall_bar();
}

void step_complete() {
    restore_background();
    draw_wide(66, message_text(MSG_INSTALL_COMPLETE), SKY);
    reset_run();
    InstallState = STATE_FINISHED;
}

// No language has been chosen yet, so the texts are taken by language directly instead of through
// message_text, and both languages are shown.
void step_choose_language() {
    restore_background();
    draw_narrow(92, MSG_CLICK_FLAG_1.text[LANGUAGE_ENGLISH], LEAF);
    draw_narrow(104, MSG_CLICK_FLAG_1.text[LANGUAGE_FRENCH], SKY);
    draw_narrow(112, MSG_CLICK_FLAG_2.text[LANGUAGE_FRENCH], SKY);
    update_language_screen();
}

// Leaves the background alone, so the report before it stays, and draws the same two lines again
// on each turn.
void step_ask_again() {
    draw_narrow(96, message_text(MSG_INSTALL_AGAIN), LEAF);
    draw_narrow(104, message_text(MSG_YES_NO), GOLD);
    update_ask_again();
}

void step_insert_disk() {
    restore_background();
    draw_wide(66, error_message, SKY);
    draw_narrow(96, message_text(MSG_INSERT_DISK), SKY);
    draw_narrow(104, message_text(MSG_PRESS_SPACE), SKY);
    draw_narrow(112, message_text(MSG_OR_ESC), SKY);
    // This screen is drawn once. The waiting state draws nothing, so it stays up until space finds
    // the source or the run ends.
    InstallState = STATE_WAIT_RETRY;
}

// A directory entry has no source on the data disk; what it needs back is
// the install directory, so that is what space looks for.
bool retry_source_present() {
    const InstallEntry& entry = InstallManifest[entry_index];
    if (is_directory_entry(entry)) return file_exists(install_dir) >= 0;
    char name[INSTALL_DIR_SIZE];
    entry_source_name(entry_index, name);
    return file_exists(name) >= 0;
}

// Space without the source changes nothing, and the user can try again. Once it is found,
// installing goes on at the same entry, because entry_index was not reset. Esc is left to the main
// loop.
void step_wait_retry() {
    if (last_scan_code != SCAN_SPACE) return;
    if (retry_source_present()) InstallState = STATE_INSTALLING;
}

void step_finished() { draw_narrow(96, message_text(MSG_PRESS_ESC), SKY); }

}  // namespace

bool report_names_current_file(const char* message) {
    // Compares addresses, not text: error_message must hold the very pointer that message_text
    // gives for the current language. A copy of the same words would not match, and the file name
    // would be left out.
    return message == message_text(MSG_CANT_FIND_FILE) || message == message_text(MSG_READ_ERROR) ||
           message == message_text(MSG_WRITE_ERROR);
}

void update_ask_again() {
    const uint8_t yes = current_language == LANGUAGE_FRENCH ? SCAN_O : SCAN_Y;
    if (last_scan_code == yes) {
        // Cleared so that leaving the new run early does not make close_run enter the install
        // directory.
        install_complete = 0;
        InstallState = STATE_PATH_ENTRY;
    } else if (last_scan_code == SCAN_N) {
        // Stored as Esc, which the main loop tests before its next turn, so N ends the run without
        // a state of its own.
        last_scan_code = SCAN_ESC;
    }
}

void dispatch_state() {
    switch (InstallState) {
    case STATE_PATH_ENTRY: step_path_entry(); break;
    case STATE_DISK_FULL: step_disk_full(); break;
    case STATE_FILE_ERROR: step_file_error(); break;
    case STATE_CHECK_ORIGINAL: step_check_original(); break;
    case STATE_ORIGINAL_MISSING: step_report_pair(MSG_ORIGINAL_NEEDS, MSG_TO_BE_INSTALLED); break;
    case STATE_ORIGINAL_INCOMPLETE: step_report_pair(MSG_NOT_INSTALLED_1, MSG_NOT_INSTALLED_2); break;
    case STATE_INSTALLING: step_installing(); break;
    case STATE_COMPLETE: step_complete(); break;
    case STATE_CHOOSE_LANGUAGE: step_choose_language(); break;
    case STATE_ASK_AGAIN: step_ask_again(); break;
    case STATE_INSERT_DISK: step_insert_disk(); break;
    case STATE_WAIT_RETRY: step_wait_retry(); break;
    case STATE_FINISHED: step_finished(); break;
    // An unlisted state draws and changes nothing, and the loop goes on until Esc or a request to
    // quit.
    default: break;
    }
}
