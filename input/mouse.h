// SPDX-License-Identifier: GPL-2.0-or-later
// The mouse, through the driver's event handler.
#pragma once
#include <cstdint>

#include "state/mouse_state.h"

constexpr int16_t MOUSE_MAX_X = 638;
constexpr int16_t MOUSE_MAX_Y = 398;
// Event bits as the driver reports them.
constexpr uint16_t MOUSE_EVENT_MOVE = 1u << 0;
constexpr uint16_t MOUSE_EVENT_LEFT_PRESS = 1u << 1;
constexpr uint16_t MOUSE_EVENT_LEFT_RELEASE = 1u << 2;
constexpr uint16_t MOUSE_EVENT_RIGHT_PRESS = 1u << 3;
constexpr uint16_t MOUSE_EVENT_RIGHT_RELEASE = 1u << 4;
constexpr uint16_t MOUSE_EVENT_MASK = 31;  // all five

// Called by the event handler after each event it stored: what moves the
// pointer on the display.
using MouseMoved = void (*)();

int start_mouse(MouseMoved moved);  // 1 ready, 0 otherwise
void stop_mouse();
void set_mouse_range();
void set_mouse_position(int16_t x, int16_t y);
void mouse_event_handler(uint16_t events, int16_t x, int16_t y);
