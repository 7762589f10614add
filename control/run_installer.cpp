// SPDX-License-Identifier: GPL-2.0-or-later
#include "control/run_installer.h"

#include "state/installer_state.h"
#include "control/language_screen.h"
#include "state/messages.h"
#include "state/path_field.h"
#include "control/platform_session.h"
#include "control/state_machine.h"
#include "engine/critical_error_handler.h"
#include "files/file_services.h"
#include "input/keyboard.h"
#include "input/mouse.h"
#include "resources/resource_list.h"
#include "screen/palette.h"
#include "screen/pointer.h"
#include "screen/sprite.h"
#include "screen/back_buffer.h"

namespace {

// Runs the installer from its first frame to the closing steps. open_run sets the first state, and
// main_loop then polls a key, runs one state step and shows the frame on each turn. The states and
// the loop share last_scan_code and InstallState, so a step can end the run by storing the Esc
// code. close_run enters the install directory only after a complete install.
constexpr uint8_t ARROW_POINTER = 1;

void open_run() {
    set_critical_error_handler(critical_error_handler);
    error_message = MSG_BAD_PATH.text[LANGUAGE_ENGLISH];
    force_white_entries(palette_data);
    write_palette(palette_data);
    InstallState = STATE_CHOOSE_LANGUAGE;
    present_frame();
    highlighted_flag = 0;
    start_mouse(pointer_follow_mouse);
    current_pointer = &SpriteBank[ARROW_POINTER];
    set_mouse_position(320, 200);
}

// A signal or a closed window ends the loop as Esc does.
bool loop_should_end() { return last_scan_code == SCAN_ESC || platform_quit_requested(); }

void main_loop() {
    while (!loop_should_end()) {
        platform_step_begin();
        poll_keyboard();
        // Both values are saved before the step, which may change them: an N at the question
        // becomes Esc.
        const uint8_t polled_key = last_scan_code;
        const uint8_t state_before = InstallState;
        dispatch_state();
        platform_step_end(state_before, polled_key);
        present_frame();
    }
}

void close_run() {
    if (install_complete) {
        select_install_drive();
        change_directory(install_dir);
    }
}

}  // namespace

void select_install_drive() {
    char letter = install_dir[0];
    to_upper_char(letter);
    // 'A' is 65, so A gives drive 1 and C gives 3.
    select_drive(static_cast<uint16_t>(letter - 64));
}

void run_installer() {
    open_run();
    main_loop();
    close_run();
    platform_run_end();
}
