// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/headless/script.h"

#include <unistd.h>

#include <climits>
#include <cstdio>
#include <vector>

#include "state/installer_state.h"
#include "host/headless/script_commands.h"
#include "host/headless/snapshots.h"
#include "host/key_buffer.h"
#include "host/mouse_driver.h"
#include "input/mouse.h"
#include "host/files/formatted.h"
#include "host/files/translation.h"

namespace {

// Plays a parsed input script into the key buffer, the mouse driver and the display writers. One
// file-wide Script holds the commands, the index of the next one and the hold that stops it;
// loading replaces it whole, and nothing runs until script_start. From then on keyboard polls,
// presented frames and the waiting path editor call run, which executes commands until one sets a
// hold or none is left. Frames release a WAIT and polls an UNTIL; the editor's call releases
// neither.
enum class Hold : uint8_t { NONE, WAIT, UNTIL };

struct Script {
    std::vector<ScriptCommand> commands;
    uint32_t line_count = 0;
    bool started = false;
    size_t next = 0;
    Hold hold = Hold::NONE;
    uint32_t hold_line = 0;
    int32_t frames_left = 0;
    uint8_t until_state = 0;
};

Script script;

// Keeps the line because next has already moved past the holding command when
// script_exhaustion_line has to name it.
void hold_on(Hold hold, const ScriptCommand& c) {
    script.hold = hold;
    script.hold_line = c.line;
}

void execute(const ScriptCommand& c, bool at_poll) {
    switch (c.op) {
    case ScriptOp::KEY: host_push_key(static_cast<uint8_t>(c.a), static_cast<uint8_t>(c.b)); break;
    case ScriptOp::MOUSE:
        host_mouse_event(MOUSE_EVENT_MOVE, static_cast<int16_t>(c.a), static_cast<int16_t>(c.b));
        break;
    case ScriptOp::BUTTON: {
        const MouseDriverView driver = host_mouse_view();
        host_mouse_event(static_cast<uint16_t>(c.a), driver.x, driver.y);
        break;
    }
    case ScriptOp::WAIT:
        // A wait of 0 sets no hold; with one, the next command would still be kept back until a
        // frame came.
        if (c.a > 0) {
            script.frames_left = c.a;
            hold_on(Hold::WAIT, c);
        }
        break;
    case ScriptOp::UNTIL:
        // A poll that is already in the state is the poll the command waits for.
        if (!(at_poll && InstallState == c.a)) {
            script.until_state = static_cast<uint8_t>(c.a);
            hold_on(Hold::UNTIL, c);
        }
        break;
    case ScriptOp::SNAP: snap_display(c.file); break;
    case ScriptOp::DUMP: dump_display(c.file); break;
    }
}

void run(bool at_poll) {
    // The index moves on before the command runs, so a released hold resumes with the command
    // after it.
    while (script.hold == Hold::NONE && script.next < script.commands.size())
        execute(script.commands[script.next++], at_poll);
}

// False when the file cannot be opened or read (a directory, for one).
bool read_whole_file(const char* path, std::string& text) {
    std::FILE* f = std::fopen(path, "rb");
    if (f == nullptr) return false;
    char chunk[4096];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0) text.append(chunk, got);
    // fread answers 0 at the end and on an error alike; only ferror tells them apart.
    const bool ok = std::ferror(f) == 0;
    std::fclose(f);  // NOLINT(cert-err33-c): read only, nothing to lose
    return ok;
}

}  // namespace

bool script_parse(std::string_view text, const std::string& base_dir, std::string& error) {
    script_reset();
    ParsedScript parsed;
    if (!parse_script(text, base_dir, parsed, error)) return false;
    script.commands = std::move(parsed.commands);
    script.line_count = parsed.line_count;
    return true;
}

bool script_load(const char* path, std::string& error) {
    script_reset();
    std::string text;
    if (!read_whole_file(path, text)) {
        error = tr("cannot read the file");
        return false;
    }
    char cwd[PATH_MAX];
    const std::string base = getcwd(cwd, sizeof cwd) != nullptr ? cwd : "";
    return script_parse(text, base, error);
}

void script_reset() { script = Script{}; }

void script_start() { script.started = true; }

void script_keyboard_poll() {
    if (!script.started) return;
    // Released before run, so the key after the UNTIL can still answer this same poll.
    if (script.hold == Hold::UNTIL && InstallState == script.until_state) script.hold = Hold::NONE;
    run(true);
}

void script_frame_presented() {
    if (!script.started) return;
    // With "wait 2" the first frame leaves 1 and the second 0, and the commands after it run
    // within that second frame.
    if (script.hold == Hold::WAIT && --script.frames_left <= 0) script.hold = Hold::NONE;
    run(false);
}

void script_editor_waiting() {
    if (script.started) run(false);
}

bool script_stalled_in(uint8_t state) {
    // A WAIT is not a stall in any state, since a later frame can end it.
    if (script.hold == Hold::UNTIL) return script.until_state != state;
    return script.hold == Hold::NONE && script.next >= script.commands.size();
}

uint32_t script_exhaustion_line() { return script.hold != Hold::NONE ? script.hold_line : script.line_count + 1; }
