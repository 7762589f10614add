// SPDX-License-Identifier: GPL-2.0-or-later
#include "control/path_entry.h"

#include <cstring>

#include "state/installer_state.h"
#include "state/messages.h"
#include "files/file_services.h"
#include "input/keyboard.h"
#include "screen/font.h"
#include "screen/back_buffer.h"

namespace {

// Lets the user edit the install path and turns the result into the next state. enter_install_path
// fills in the default, edit_line loops over redraw, key and change until Enter, and the check
// then accepts or rejects the text. A request to quit leaves the loop before that check.
constexpr char KEY_BACKSPACE = 8;
constexpr char KEY_ENTER = 13;
constexpr uint16_t FIELD_X = PATH_FIELD_X;
constexpr uint16_t FIELD_Y = PATH_FIELD_Y;
constexpr uint8_t PROMPT_COLOUR = 18;
constexpr uint8_t TEXT_COLOUR = 255;
constexpr uint8_t CURSOR_COLOUR = 18;
constexpr uint32_t CHAR_PIXELS = PATH_CHAR_PIXELS;

// cursor_x stays 4 * (length - scroll): seven characters with nothing hidden give 28.
struct Field {
    uint32_t length;    // characters in the text, where the next one goes
    uint32_t scroll;    // characters hidden at the start
    uint32_t cursor_x;  // pixels from the field's left edge
};

void draw_field(std::span<const char> buffer, const char* prompt, const Field& field) {
    restore_background();
    draw_text_centered(88, 235, 66, prompt, PROMPT_COLOUR);
    draw_text(FIELD_X, FIELD_Y, buffer.data() + field.scroll, TEXT_COLOUR);
    // The cursor offset is in pixels and the field position in layout units, hence the doubling:
    // 28 pixels give 216 + 56 = 272.
    draw_text(static_cast<uint16_t>(FIELD_X + 2 * field.cursor_x), FIELD_Y, "_", CURSOR_COLOUR);
    present_frame();
}

void erase_last(std::span<char> buffer, Field& field) {
    if (field.length == 0) return;
    --field.length;
    buffer[field.length] = 0;
    // While text is hidden, one more character slides into view and the cursor stays put.
    if (field.scroll > 0) --field.scroll;
    else field.cursor_x -= CHAR_PIXELS;
}

void append(std::span<char> buffer, Field& field, char character) {
    if (field.length >= PATH_MAX_CHARS) return;
    // The 25th character hides the first, and the cursor stays at 96 pixels.
    if (field.length >= PATH_VISIBLE_CHARS) ++field.scroll;
    buffer[field.length++] = character;
    if (field.scroll == 0) field.cursor_x += CHAR_PIXELS;
}

void reject_path() {
    error_message = message_text(MSG_BAD_PATH);
    InstallState = STATE_FILE_ERROR;
}

void validate_install_path() {
    restore_background();
    // A text shorter than two characters is rejected without asking for the file.
    if (std::strlen(install_dir) < 2 || file_exists(install_dir) < 0) {
        reject_path();
        return;
    }
    InstallState = STATE_CHECK_ORIGINAL;
}

}  // namespace

bool edit_line(std::span<char> buffer, const char* prompt, uint32_t length) {
    Field field = {length, 0, CHAR_PIXELS * length};
    present_frame();
    for (;;) {
        draw_field(buffer, prompt, field);
        const int32_t key = wait_for_key();
        if (key < 0) return false;
        char character = static_cast<char>(key & 0xFF);
        to_upper_char(character);
        if (character == KEY_ENTER) break;
        if (character == KEY_BACKSPACE) erase_last(buffer, field);
        else if (path_field_takes(character)) append(buffer, field, character);
    }
    if (field.length > 0) buffer[field.length] = 0;
    return true;
}

void enter_install_path() {
    // append writes no terminator, so drawing during the edit relies on these zeros behind the
    // text.
    std::memset(install_dir, 0, sizeof install_dir);
    std::memcpy(install_dir, DEFAULT_INSTALL_DIR, std::strlen(DEFAULT_INSTALL_DIR) + 1);
    if (!edit_line(install_dir, message_text(MSG_ENTER_PATH),
                   static_cast<uint32_t>(std::strlen(DEFAULT_INSTALL_DIR))))
        return;
    validate_install_path();
}
