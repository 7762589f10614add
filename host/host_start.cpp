#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host/display_surface.h"
#include "host/host.h"
#include "host/host_files.h"
#include "host/input_script.h"
#include "host/key_buffer.h"
#include "host/mouse_driver.h"
#include "host/session.h"

namespace {

int refuse(const char* name, const char* value, const char* why) {
    std::fprintf(stderr, "%s=%s: %s\n", name, value, why);
    return 2;
}

// Only the headless host exists so far; a display in the environment does not
// change that, while asking for the window outright is refused.
int choose_host() {
    const char* host = std::getenv("KEST_HOST");
    if (host == nullptr || std::strcmp(host, "headless") == 0) return 0;
    if (std::strcmp(host, "sdl") == 0) return refuse("KEST_HOST", host, "no window host in this build");
    return refuse("KEST_HOST", host, "unknown host (headless or sdl)");
}

int read_mouse_setting() {
    const char* mouse = std::getenv("KEST_MOUSE");
    if (mouse == nullptr || std::strcmp(mouse, "1") == 0) {
        host_mouse_set_present(true);
        return 0;
    }
    if (std::strcmp(mouse, "0") == 0) {
        host_mouse_set_present(false);
        return 0;
    }
    return refuse("KEST_MOUSE", mouse, "must be 0 or 1");
}

int read_script_setting() {
    const char* path = std::getenv("KEST_SCRIPT");
    if (path == nullptr) return 0;
    std::string error;
    if (!script_load(path, error)) return refuse("KEST_SCRIPT", path, error.c_str());
    return 0;
}

int open_trace_setting() {
    const char* path = std::getenv("KEST_TRACE");
    if (path == nullptr) return 0;
    if (!host_open_trace(path)) return refuse("KEST_TRACE", path, "cannot create the file");
    return 0;
}

}  // namespace

int host_start() {
    host_reset();
    if (int refused = choose_host()) return refused;
    if (int refused = host_files_start()) return refused;
    if (int refused = read_mouse_setting()) return refused;
    if (int refused = read_script_setting()) return refused;
    if (int refused = open_trace_setting()) return refused;
    host_install_quit_signals();
    return 0;
}

void host_stop() { host_close_trace(); }

void host_reset() {
    host_display_reset();
    host_key_buffer_clear();
    host_mouse_reset_driver();
    script_reset();
    host_session_reset();
}
