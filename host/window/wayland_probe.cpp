// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/window/wayland_probe.h"
#include "host/files/translation.h"

#include <wayland-client.h>

#include <cstdint>
#include <cstring>

namespace {

// Asks the compositor which globals it has. wayland_offers_window connects, lets one round trip
// bring the registry's announcements to global_added, which ticks off the names in NEEDED, then
// disconnects and reports the first name not ticked, in the order of this array.
constexpr const char* NEEDED[] = {"wl_compositor", "wl_shm", "xdg_wm_base", "wl_seat"};
constexpr uint32_t NEEDED_COUNT = sizeof NEEDED / sizeof NEEDED[0];

struct Offered {
    bool found[NEEDED_COUNT];
};

void global_added(void* data, wl_registry*, uint32_t, const char* interface, uint32_t) {
    auto* offered = static_cast<Offered*>(data);
    for (uint32_t i = 0; i < NEEDED_COUNT; ++i)
        if (std::strcmp(interface, NEEDED[i]) == 0) offered->found[i] = true;
}

// libwayland aborts on an event whose listener entry is null, so this one needs a handler too.
void global_removed(void*, wl_registry*, uint32_t) {}

constexpr wl_registry_listener LISTENER = {global_added, global_removed};

}  // namespace

bool wayland_offers_window(const char** missing) {
    wl_display* display = wl_display_connect(nullptr);
    if (display == nullptr) {
        *missing = tr_noop("a compositor that answers");
        return false;
    }
    Offered offered{};
    wl_registry* registry = wl_display_get_registry(display);
    bool answered = false;
    if (registry != nullptr) {
        wl_registry_add_listener(registry, &LISTENER, &offered);
        // The globals are sent before the reply this waits for, so offered is complete when it
        // returns; a negative result means the connection failed.
        answered = wl_display_roundtrip(display) >= 0;
        wl_registry_destroy(registry);
    }
    wl_display_disconnect(display);
    if (!answered) {
        *missing = tr_noop("a compositor that answers");
        return false;
    }
    for (uint32_t i = 0; i < NEEDED_COUNT; ++i) {
        if (!offered.found[i]) {
            *missing = NEEDED[i];
            return false;
        }
    }
    return true;
}
