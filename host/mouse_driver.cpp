// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/mouse_driver.h"

#include <algorithm>

#include "host/frontend.h"
#include "input/platform_input.h"

namespace {

constexpr MouseDriverView START = {true, false, 0, false, 320, 200, 0, 638, 0, 398};

MouseDriverView driver = START;
MouseEventHandler handler = nullptr;

int16_t clamp(int16_t v, int16_t lo, int16_t hi) { return std::max(lo, std::min(v, hi)); }

}  // namespace

void host_mouse_set_present(bool present) { driver.present = present; }

void host_mouse_reset_driver() {
    driver = START;
    handler = nullptr;
}

MouseDriverView host_mouse_view() { return driver; }

void host_mouse_event(uint16_t events, int16_t x, int16_t y) {
    if (!driver.present) return;
    driver.x = clamp(x, driver.min_x, driver.max_x);
    driver.y = clamp(y, driver.min_y, driver.max_y);
    const uint16_t reported = events & driver.event_mask;
    if (handler != nullptr && reported != 0) handler(reported, driver.x, driver.y);
}

int16_t platform_mouse_reset() {
    if (!driver.present) return 0;
    handler = nullptr;
    driver.handler_registered = false;
    driver.event_mask = 0;
    return -1;
}

void platform_mouse_register(uint16_t event_mask, MouseEventHandler h) {
    handler = h;
    driver.event_mask = event_mask;
    driver.handler_registered = h != nullptr;
}

void platform_mouse_hide_cursor() { driver.cursor_hidden = true; }

void platform_mouse_set_position(int16_t x, int16_t y) {
    driver.x = clamp(x, driver.min_x, driver.max_x);
    driver.y = clamp(y, driver.min_y, driver.max_y);
    frontend->pointer_moved(driver.x, driver.y);
}

void platform_mouse_set_range_x(int16_t min, int16_t max) {
    driver.min_x = min;
    driver.max_x = max;
    driver.x = clamp(driver.x, min, max);
}

void platform_mouse_set_range_y(int16_t min, int16_t max) {
    driver.min_y = min;
    driver.max_y = max;
    driver.y = clamp(driver.y, min, max);
}
