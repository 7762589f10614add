// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/mouse_driver.h"

#include <algorithm>

#include "host/frontend.h"
#include "input/platform_input.h"

namespace {

// Keeps the state of one emulated mouse. Events from the host are clamped, stored and then
// filtered by the mask before the handler sees them, while the platform calls set the handler, the
// ranges and the position. Changing a range also pulls the stored position into it.
constexpr MouseDriverView START = {true, false, 0, false, 320, 200, 0, 638, 0, 398};

struct Driver {
    MouseDriverView view = START;
    MouseEventHandler handler = nullptr;
};
Driver driver;

// With lo above hi the result is lo, since the lower bound is applied last.
int16_t clamp(int16_t v, int16_t lo, int16_t hi) { return std::max(lo, std::min(v, hi)); }

}  // namespace

void host_mouse_set_present(bool present) { driver.view.present = present; }

void host_mouse_reset_driver() { driver = {}; }

MouseDriverView host_mouse_view() { return driver.view; }

void host_mouse_event(uint16_t events, int16_t x, int16_t y) {
    if (!driver.view.present) return;
    driver.view.x = clamp(x, driver.view.min_x, driver.view.max_x);
    driver.view.y = clamp(y, driver.view.min_y, driver.view.max_y);
    // With events 3 and mask 2 the handler gets 2. With mask 4 it is not called, though the
    // position has already moved.
    const uint16_t reported = events & driver.view.event_mask;
    if (driver.handler != nullptr && reported != 0) driver.handler(reported, driver.view.x, driver.view.y);
}

int16_t platform_mouse_reset() {
    if (!driver.view.present) return 0;
    // Only the handler and its mask are dropped. Ranges, position and the hidden cursor stay,
    // unlike in host_mouse_reset_driver.
    driver.handler = nullptr;
    driver.view.handler_registered = false;
    driver.view.event_mask = 0;
    return -1;
}

void platform_mouse_register(uint16_t event_mask, MouseEventHandler h) {
    driver.handler = h;
    driver.view.event_mask = event_mask;
    driver.view.handler_registered = h != nullptr;
}

void platform_mouse_hide_cursor() { driver.view.cursor_hidden = true; }

void platform_mouse_set_position(int16_t x, int16_t y) {
    driver.view.x = clamp(x, driver.view.min_x, driver.view.max_x);
    driver.view.y = clamp(y, driver.view.min_y, driver.view.max_y);
    // The frontend is told the clamped position, not the one asked for.
    frontend->pointer_moved(driver.view.x, driver.view.y);
}

void platform_mouse_set_range_x(int16_t min, int16_t max) {
    driver.view.min_x = min;
    driver.view.max_x = max;
    driver.view.x = clamp(driver.view.x, min, max);
}

void platform_mouse_set_range_y(int16_t min, int16_t max) {
    driver.view.min_y = min;
    driver.view.max_y = max;
    driver.view.y = clamp(driver.view.y, min, max);
}
