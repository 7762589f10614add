// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/window/message_box.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "host/window/window.h"

std::string message_box_text(const char* text) {
    std::string out;
    size_t column = 0, last_blank = std::string::npos;
    for (const char* c = text; *c != '\0'; ++c) {
        out += *c;
        if (*c == '\n') {
            column = 0;
            last_blank = std::string::npos;
            continue;
        }
        if (*c == ' ') last_blank = out.size() - 1;
        if (++column > BOX_COLUMNS && last_blank != std::string::npos) {
            out[last_blank] = '\n';
            column = out.size() - 1 - last_blank;
            last_blank = std::string::npos;
        }
    }
    return out;
}

void show_message_box(const char* text) {
    if (const char* log = std::getenv("KEST_TEST_MESSAGE_BOX")) {
        if (std::FILE* f = std::fopen(log, "a")) {
            std::fprintf(f, "%s\n--\n", text);
            std::fclose(f);  // NOLINT(cert-err33-c): the tests' log; a lost line shows there
        }
        return;
    }
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, SDL_WINDOW_TITLE, message_box_text(text).c_str(), nullptr);
}
