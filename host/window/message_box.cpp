// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/window/message_box.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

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
    // SDL may show the box through a helper program (zenity), whose own
    // complaints (a display it cannot open, GTK's notes) would reach our
    // stderr under a name not ours. Every box's text is on stderr already,
    // so the helper gets none.
    std::fflush(stderr);
    const int kept = dup(STDERR_FILENO);
    const int nowhere = open("/dev/null", O_WRONLY | O_CLOEXEC);
    const bool quiet = kept >= 0 && nowhere >= 0 && dup2(nowhere, STDERR_FILENO) >= 0;
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, SDL_WINDOW_TITLE, message_box_text(text).c_str(), nullptr);
    if (quiet) dup2(kept, STDERR_FILENO);
    if (kept >= 0) close(kept);
    if (nowhere >= 0) close(nowhere);
}
