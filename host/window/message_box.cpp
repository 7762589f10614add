#include "host/window/message_box.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>

#include "host/window/window.h"

void show_message_box(const char* text) {
    if (const char* log = std::getenv("KEST_TEST_MESSAGE_BOX")) {
        if (std::FILE* f = std::fopen(log, "a")) {
            std::fprintf(f, "%s\n--\n", text);
            std::fclose(f);
        }
        return;
    }
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, SDL_WINDOW_TITLE, text, nullptr);
}
