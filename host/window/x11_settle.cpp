// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/window/x11_settle.h"

#include <SDL_syswm.h>
#include <dlfcn.h>

// SDL wakes its own wait for events with a message to the window, sent on a
// second connection to the X server. A busy server may read that message
// after the window's end from the main connection; the error it then
// answers is read when SDL closes that connection, by Xlib's own handler,
// which ends the program with status 1 after a run that ended well. The
// server reads every ready client once a round and sends its replies only
// before the next: after two round trips on the main connection, nothing
// sent before them on another is left unread.
void sdl_x11_settle(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window == nullptr || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    // SDL has loaded libX11 for itself; the window links no X11 of its own.
    void* x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
    if (x11 == nullptr) return;
    auto sync = reinterpret_cast<int (*)(Display*, Bool)>(dlsym(x11, "XSync"));
    if (sync != nullptr) {
        sync(info.info.x11.display, False);
        sync(info.info.x11.display, False);
    }
    dlclose(x11);
}
