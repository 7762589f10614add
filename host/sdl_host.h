// The window host (KEST_HOST=sdl): what the display, keyboard and mouse
// layers call into while the installer runs in a window.
#pragma once
#include <cstdint>
#include <string>

// Reads the window settings and connects to the display; false with the line
// to print in *refusal when a setting is refused or no display answers.
bool sdl_host_start(std::string* refusal);
void sdl_host_stop();

// The indexed mode opens the window; any other mode closes it.
void sdl_host_video_mode(uint16_t mode);
// At the end of every presented frame: handles input, shows the display when
// a refresh is due, and sleeps while nothing changes.
void sdl_host_frame_presented();
// Before the keyboard buffer is tested: brings in the keys pressed since.
void sdl_host_before_key_test();
// Waits for a keystroke and takes it; -1 when the program is asked to end.
int32_t sdl_host_wait_key();
// The installer moved the mouse: the system pointer follows.
void sdl_host_mouse_moved(int16_t x, int16_t y);
