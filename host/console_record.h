// SPDX-License-Identifier: GPL-2.0-or-later
// What the program tells the terminal before its screens open, kept for a
// person who started it from a desktop menu and sees no terminal: standard
// output and standard error still get every byte at once, and a copy.
#pragma once
#include <string>

// Keeps the record when standard error is no terminal; nothing otherwise.
void start_up_record_begin();
bool start_up_record_kept();
// What was written since the beginning (the first 64 KiB).
const std::string& start_up_record_text();
// Back to the plain streams; the record is dropped.
void start_up_record_end();
