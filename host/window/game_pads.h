// SPDX-License-Identifier: GPL-2.0-or-later
// The game controllers SDL knows (its built-in database of pads): opened
// when they are connected, before or while the program runs, and forgotten
// when they are removed, without a word on the screens.
#pragma once
#include <SDL.h>

#include <cstdint>
#include <span>

#include "host/window/game_pad.h"

// After the video has started; without a controller subsystem there are no pads.
void game_pads_start();
void game_pads_stop();

// The controller events of a batch as actions, in order; out needs room
// for four per event. Other events are passed by.
uint32_t game_pads_translate(std::span<const SDL_Event> events, const PadContext& at, std::span<InputAction> out);
// Whether any pad pushes the pointer.
bool game_pads_moving();
// The pointer's new place after the pads' push since the last call; false
// when it stays where it is.
bool game_pads_move(uint64_t now_us, int16_t x, int16_t y, LayoutPoint* to);
