// SPDX-License-Identifier: GPL-2.0-or-later
// The headless input script (KEST_SCRIPT): commands that stand in for the
// user, run at keyboard polls, after presented frames and while the path
// editor waits for a key, from the start of the main loop on.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// Parses a whole script, replacing any loaded before. Relative snap and dump
// file names are taken from base_dir (when not empty). On a malformed line,
// answers false with "line N: why" in error and leaves the script empty.
bool script_parse(std::string_view text, const std::string& base_dir, std::string& error);
// Reads and parses a file; relative output files land in the current directory
// of this moment, since the installer may change directory later.
bool script_load(const char* path, std::string& error);
void script_reset();  // empty, not started

void script_start();  // the main loop has begun: commands may run from now on
void script_keyboard_poll();
void script_frame_presented();
void script_editor_waiting();

// True when, for steps running in this state, the script can bring nothing
// more: no command is left, or it waits for a poll in another state.
bool script_stalled_in(uint8_t state);
// The line of the command that holds the script, or the line after the last
// line of the file when no command is left.
uint32_t script_exhaustion_line();
