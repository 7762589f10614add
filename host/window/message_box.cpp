// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/window/message_box.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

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

namespace {

// How many choice boxes the seam's log shows answered: one "> " line each.
size_t answered_in(const char* log) {
    size_t answered = 0;
    if (std::FILE* f = std::fopen(log, "r")) {
        bool line_start = true;
        for (int c = std::fgetc(f); c != EOF; c = std::fgetc(f)) {
            if (line_start && c == '>') ++answered;
            line_start = c == '\n';
        }
        std::fclose(f);  // NOLINT(cert-err33-c): only read
    }
    return answered;
}

// The line of KEST_TEST_MESSAGE_BOX_ANSWERS for the next box, empty when none.
std::string next_seam_answer(const char* log) {
    const char* answers = std::getenv("KEST_TEST_MESSAGE_BOX_ANSWERS");
    std::string line;
    if (answers == nullptr) return line;
    const size_t wanted = answered_in(log);
    size_t index = 0;
    for (const char* c = answers; *c != '\0'; ++c) {
        if (*c == '\n') {
            ++index;
            continue;
        }
        if (index == wanted) line += *c;
    }
    return line;
}

int seam_choice(const char* log, const char* text, std::span<const std::string> buttons) {
    const std::string answer = next_seam_answer(log);
    int picked = static_cast<int>(buttons.size()) - 1;
    for (size_t i = 0; i < buttons.size(); ++i)
        if (buttons[i] == answer) picked = static_cast<int>(i);
    if (std::FILE* f = std::fopen(log, "a")) {
        std::fprintf(f, "%s\n", text);
        for (const std::string& button : buttons) std::fprintf(f, "[%s]\n", button.c_str());
        std::fprintf(f, "> %s\n--\n", buttons[static_cast<size_t>(picked)].c_str());
        std::fclose(f);  // NOLINT(cert-err33-c): the tests' log; a lost line shows there
    }
    return picked;
}

}  // namespace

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

int show_choice_box(const char* text, std::span<const std::string> buttons) {
    if (buttons.empty()) return -1;
    if (const char* log = std::getenv("KEST_TEST_MESSAGE_BOX")) return seam_choice(log, text, buttons);
    std::vector<SDL_MessageBoxButtonData> data(buttons.size());
    for (size_t i = 0; i < buttons.size(); ++i) {
        data[i].buttonid = static_cast<int>(i);
        data[i].text = buttons[i].c_str();
    }
    data.front().flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
    data.back().flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
    const std::string shown = message_box_text(text);
    const SDL_MessageBoxData box = {SDL_MESSAGEBOX_INFORMATION | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT,
                                    nullptr,
                                    SDL_WINDOW_TITLE,
                                    shown.c_str(),
                                    static_cast<int>(data.size()),
                                    data.data(),
                                    nullptr};
    int picked = -1;
    if (SDL_ShowMessageBox(&box, &picked) != 0) return -1;
    // Closed without a button: as Escape.
    return picked >= 0 && static_cast<size_t>(picked) < buttons.size() ? picked
                                                                       : static_cast<int>(buttons.size()) - 1;
}
