#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host/display_surface.h"
#include "host/host.h"
#include "host/host_files.h"
#include "host/host_kind.h"
#include "host/input_script.h"
#include "host/key_buffer.h"
#include "host/mouse_driver.h"
#include "host/sdl_host.h"
#include "host/session.h"

namespace {

int refuse(const char* name, const char* value, const char* why) {
    std::fprintf(stderr, "%s=%s: %s\n", name, value, why);
    return 2;
}

bool display_available() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 != nullptr && *x11 != '\0') || (wayland != nullptr && *wayland != '\0');
}

// The window where a display is available, else headless; a script means a
// headless run, since the script is what stands in for the user. Asked for
// outright, a window that cannot open is refused; chosen by default, it falls back.
int choose_host() {
    const char* host = std::getenv("KEST_HOST");
    host_kind = HOST_HEADLESS;
    if (host != nullptr && std::strcmp(host, "headless") == 0) return 0;
    if (host != nullptr && std::strcmp(host, "sdl") != 0)
        return refuse("KEST_HOST", host, "unknown host (headless or sdl)");
    if (host == nullptr && std::getenv("KEST_SCRIPT") != nullptr) return 0;
    if (!display_available()) {
        if (host == nullptr) return 0;
        return refuse("KEST_HOST", host, "no display (neither DISPLAY nor WAYLAND_DISPLAY is set)");
    }
    std::string refusal;
    if (sdl_host_start(&refusal)) {
        host_kind = HOST_WINDOW;
        return 0;
    }
    // By default a display that does not answer leaves the headless host;
    // a refused window setting stays refused.
    const bool no_display = refusal.rfind("KEST_HOST=", 0) == 0;
    if (host == nullptr && no_display) return 0;
    std::fprintf(stderr, "%s\n", refusal.c_str());
    return 2;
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

// The script stands in for the user of the headless host; a window has one.
int read_script_setting() {
    const char* path = std::getenv("KEST_SCRIPT");
    if (path == nullptr || host_kind == HOST_WINDOW) return 0;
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

void host_stop() {
    host_close_trace();
    if (host_kind == HOST_WINDOW) sdl_host_stop();
    host_kind = HOST_HEADLESS;
}

void host_reset() {
    host_display_reset();
    host_key_buffer_clear();
    host_mouse_reset_driver();
    script_reset();
    host_session_reset();
}
