// The mouse, through the driver's event handler.
#pragma once
#include <cstdint>

constexpr int16_t MOUSE_MAX_X = 638;
constexpr int16_t MOUSE_MAX_Y = 398;
constexpr uint16_t MOUSE_EVENT_MASK = 31;  // move, left press/release, right press/release

struct MouseState {
    int16_t x;
    int16_t y;
    uint16_t left_down;
};

extern MouseState mouse_state;
extern bool mouse_present;
extern uint8_t* pointer_save_buffer;  // 1088 bytes while the mouse is on

int start_mouse();  // 1 ready, 0 otherwise
void stop_mouse();
void set_mouse_range();
void set_mouse_position(int16_t x, int16_t y);
void mouse_event_handler(uint16_t events, int16_t x, int16_t y);
