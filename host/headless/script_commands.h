// SPDX-License-Identifier: GPL-2.0-or-later
// The commands of an input script, as read from its text.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum class ScriptOp : uint8_t { KEY, MOUSE, BUTTON, WAIT, UNTIL, SNAP, DUMP };

struct ScriptCommand {
    ScriptOp op;
    uint32_t line;
    int32_t a = 0;     // KEY: scan; MOUSE: x; BUTTON: event bits; WAIT: frames; UNTIL: state
    int32_t b = 0;     // KEY: character; MOUSE: y
    std::string file;  // SNAP, DUMP
};

struct ParsedScript {
    std::vector<ScriptCommand> commands;
    uint32_t line_count = 0;  // lines in the text, commands or not
};

// Reads every line; relative snap and dump file names are taken from base_dir
// (when not empty). False with "line N: why" in error on a malformed line.
bool parse_script(std::string_view text, const std::string& base_dir, ParsedScript& out, std::string& error);
