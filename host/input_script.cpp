/*
 * Turns a text script into a list of commands and plays them to the installer as key and mouse
 * input, with pauses and pictures of the display in between. Parsing builds the whole list before
 * it replaces the single shared script state. Playback has no thread of its own: the keyboard
 * poll, the presented frame and the waiting editor each push it forward until a command puts it on
 * hold. Only a frame counts down a wait, and only a poll ends an until. Loading clears the started
 * flag, so script_start must come after it.
 */
#include "host/input_script.h"

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <optional>
#include <vector>

#include "control/installer_state.h"
#include "host/display_surface.h"
#include "host/key_buffer.h"
#include "host/mouse_driver.h"
#include "host/png_file.h"
#include "host/us_keyboard.h"
#include "input/mouse.h"
#include "screen/platform_display.h"

namespace {

enum class Op : uint8_t { KEY, MOUSE, BUTTON, WAIT, UNTIL, SNAP, DUMP };

// One parsed step. It owns its file name and keeps its source line, so nothing in it points back
// into the script text.
struct Command {
    Op op;
    uint32_t line;
    int32_t a = 0;  // KEY: scan; MOUSE: x; BUTTON: event bits; WAIT: frames; UNTIL: state
    int32_t b = 0;  // KEY: character; MOUSE: y
    std::string file;
};

// What keeps playback from going on: frames still to be presented, or a state still to be seen at
// a keyboard poll.
enum class Hold : uint8_t { NONE, WAIT, UNTIL };

struct Script {
    std::vector<Command> commands;
    uint32_t line_count = 0;
    bool started = false;
    // Index of the next command to run; it has already moved past the one that set the hold.
    size_t next = 0;
    Hold hold = Hold::NONE;
    // Line of the command that set the latest hold; it has meaning only while hold is not NONE.
    uint32_t hold_line = 0;
    int32_t frames_left = 0;
    uint8_t until_state = 0;
};

Script script;

// ---- parsing

std::string_view trim(std::string_view s) {
    const size_t first = s.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const size_t last = s.find_last_not_of(" \t");
    return s.substr(first, last - first + 1);
}

// The words are views into the caller's text and must not outlive it. Runs of blanks count as one
// separator, so "key  A " gives two words.
std::vector<std::string_view> split_words(std::string_view s) {
    std::vector<std::string_view> words;
    for (;;) {
        s = trim(s);
        if (s.empty()) return words;
        const size_t end = s.find_first_of(" \t");
        words.push_back(s.substr(0, end));
        if (end == std::string_view::npos) return words;
        s.remove_prefix(end);
    }
}

// Decimal, optionally negative, or 0x hex when hex_allowed.
std::optional<int64_t> parse_number(std::string_view s, bool hex_allowed) {
    int base = 10;
    bool negative = false;
    // The size test makes a bare 0x fail as a number, since it then goes through the decimal path
    // and stops at the x.
    if (hex_allowed && s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        base = 16;
        s.remove_prefix(2);
    } else if (!s.empty() && s[0] == '-') {
        negative = true;
        s.remove_prefix(1);
    }
    // Nine digits at most, not counting sign or prefix, so a decimal result fits in int32_t: the
    // largest is 999999999. Leading zeros count towards the nine.
    if (s.empty() || s.size() > 9) return std::nullopt;
    int64_t value = 0;
    for (char c : s) {
        int digit;
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        else return std::nullopt;
        value = value * base + digit;
    }
    return negative ? -value : value;
}

// Works on one line at a time, appending to out. It holds references, so the directory name and
// the list must outlive it.
struct Parser {
    const std::string& base_dir;
    std::vector<Command>& out;
    uint32_t line;
    std::string error;

    bool fail(const std::string& why) {
        error = "line " + std::to_string(line) + ": " + why;
        return false;
    }

    // n includes the command word itself, so a count of 3 is reported as two arguments.
    bool need_words(const std::vector<std::string_view>& w, size_t n) {
        if (w.size() == n) return true;
        return fail("'" + std::string(w[0]) + "' takes " + std::to_string(n - 1) +
                    (n == 2 ? " argument" : " arguments"));
    }

    // Needs a name that is not empty, which the caller has checked. Names that do not start with a
    // slash are joined to the base directory at parse time.
    std::string output_path(std::string_view name) {
        if (name.front() == '/' || base_dir.empty()) return std::string(name);
        return base_dir + "/" + std::string(name);
    }

    bool key(const std::vector<std::string_view>& w) {
        if (w.size() < 2 || w.size() > 3) return fail("'key' takes a key name and an optional character code");
        int32_t scan;
        uint8_t character = 0;
        // Names are tried before numbers, so "key 1" is the digit key with scan 0x02, while "key
        // 0x01" is ESC. "key 28" matches no name and becomes scan 0x1C, ENTER.
        if (const UsKey* k = us_key_by_name(w[1])) {
            scan = k->scan;
            character = k->plain;
        } else {
            const std::optional<int64_t> n = parse_number(w[1], true);
            if (!n || *n < 0 || *n > 255) return fail("unknown key '" + std::string(w[1]) + "'");
            scan = static_cast<int32_t>(*n);
            // A scan code outside the table is still accepted and keeps character 0 unless the
            // third word gives one.
            if (const UsKey* named = us_key_by_scan(static_cast<uint8_t>(scan))) character = named->plain;
        }
        if (w.size() == 3) {
            const std::optional<int64_t> c = parse_number(w[2], false);
            if (!c || *c < 0 || *c > 255) return fail("bad character code '" + std::string(w[2]) + "'");
            // An explicit code replaces the key's own character: "key A 65" sends scan 0x1E with
            // 65 instead of 97.
            character = static_cast<uint8_t>(*c);
        }
        out.push_back({Op::KEY, line, scan, character, {}});
        return true;
    }

    bool type(std::string_view text) {
        for (char c : text) {
            // The cast keeps bytes above 127 from becoming negative; the table has none of them,
            // so they end in the error below.
            const UsKey* k = us_key_for_char(static_cast<uint8_t>(c));
            if (k == nullptr) {
                char code[8];
                std::snprintf(code, sizeof code, "0x%02X", static_cast<uint8_t>(c));
                return fail(std::string("no US key types the character ") + code);
            }
            // Sends the character as written rather than the key's plain one, so a capital A needs
            // no shift key: scan 0x1E with 65.
            out.push_back({Op::KEY, line, k->scan, static_cast<uint8_t>(c), {}});
        }
        return true;
    }

    bool mouse(const std::vector<std::string_view>& w) {
        if (!need_words(w, 3)) return false;
        const std::optional<int64_t> x = parse_number(w[1], false), y = parse_number(w[2], false);
        if (!x || !y) return fail("'mouse' takes two whole numbers");
        // Clamped while still 64 bits wide, so an x of -5 becomes 0 and the later narrowing loses
        // nothing.
        const int32_t cx = static_cast<int32_t>(std::clamp<int64_t>(*x, 0, MOUSE_MAX_X));
        const int32_t cy = static_cast<int32_t>(std::clamp<int64_t>(*y, 0, MOUSE_MAX_Y));
        out.push_back({Op::MOUSE, line, cx, cy, {}});
        return true;
    }

    bool command(std::string_view text) {
        // The text must hold at least one word, since w[0] is read unchecked; script_parse skips
        // blank lines and comments.
        const std::vector<std::string_view> w = split_words(text);
        const std::string_view name = w[0];
        if (name == "key") return key(w);
        if (name == "type") {
            // Only the first blank after the command is dropped. Further and trailing blanks are
            // typed too, which is why this uses the raw text and not the words.
            const size_t at = text.find_first_of(" \t");
            if (at == std::string_view::npos || at + 1 >= text.size()) return fail("'type' needs text");
            return type(text.substr(at + 1));
        }
        if (name == "mouse") return mouse(w);
        constexpr std::pair<std::string_view, uint16_t> BUTTONS[] = {
            {"press", MOUSE_EVENT_LEFT_PRESS},
            {"release", MOUSE_EVENT_LEFT_RELEASE},
            {"rpress", MOUSE_EVENT_RIGHT_PRESS},
            {"rrelease", MOUSE_EVENT_RIGHT_RELEASE},
        };
        for (const auto& [button, bits] : BUTTONS)
            if (name == button) {
                if (!need_words(w, 1)) return false;
                out.push_back({Op::BUTTON, line, bits, 0, {}});
                return true;
            }
        if (name == "wait") {
            if (!need_words(w, 2)) return false;
            const std::optional<int64_t> n = parse_number(w[1], false);
            if (!n || *n < 0) return fail("'wait' takes a number of frames");
            out.push_back({Op::WAIT, line, static_cast<int32_t>(*n), 0, {}});
            return true;
        }
        if (name == "until") {
            if (!need_words(w, 2)) return false;
            const uint8_t state = state_from_name(std::string(w[1]).c_str());
            // State 0 stands for an unknown name here, so a script cannot wait for it.
            if (state == 0) return fail("unknown state '" + std::string(w[1]) + "'");
            out.push_back({Op::UNTIL, line, state, 0, {}});
            return true;
        }
        if (name == "snap" || name == "dump") {
            // Takes the rest of the line rather than one word, so a file name may contain blanks.
            const std::string_view file = trim(text.substr(name.size()));
            if (file.empty()) return fail("'" + std::string(name) + "' needs a file name");
            out.push_back({name == "snap" ? Op::SNAP : Op::DUMP, line, 0, 0, output_path(file)});
            return true;
        }
        return fail("unknown command '" + std::string(name) + "'");
    }
};

// ---- running

void snap(const std::string& path) {
    static uint8_t rgb[DISPLAY_BYTES * 3];
    palette_to_rgb(host_display_palette(), platform_display_memory(), DISPLAY_BYTES, rgb);
    if (!write_png_rgb(path.c_str(), rgb, 320, 200))
        std::fprintf(stderr, "snap %s: cannot write the file\n", path.c_str());
}

void dump(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    const bool ok = f != nullptr && std::fwrite(platform_display_memory(), 1, DISPLAY_BYTES, f) == DISPLAY_BYTES;
    if ((f != nullptr && std::fclose(f) != 0) || !ok)
        std::fprintf(stderr, "dump %s: cannot write the file\n", path.c_str());
}

void hold_on(Hold hold, const Command& c) {
    script.hold = hold;
    script.hold_line = c.line;
}

void execute(const Command& c, bool at_poll) {
    switch (c.op) {
    case Op::KEY: host_push_key(static_cast<uint8_t>(c.a), static_cast<uint8_t>(c.b)); break;
    case Op::MOUSE:
        host_mouse_event(MOUSE_EVENT_MOVE, static_cast<int16_t>(c.a), static_cast<int16_t>(c.b));
        break;
    case Op::BUTTON: {
        // A button event carries a position, so the driver's current one is sent along and the
        // click lands where the pointer already is.
        const MouseDriverView driver = host_mouse_view();
        host_mouse_event(static_cast<uint16_t>(c.a), driver.x, driver.y);
        break;
    }
    case Op::WAIT:
        // "wait 0" sets no hold, and the next command follows in the same pass.
        if (c.a > 0) {
            script.frames_left = c.a;
            hold_on(Hold::WAIT, c);
        }
        break;
    case Op::UNTIL:
        // A poll that is already in the state is the poll the command waits for.
        if (!(at_poll && InstallState == c.a)) {
            script.until_state = static_cast<uint8_t>(c.a);
            hold_on(Hold::UNTIL, c);
        }
        break;
    case Op::SNAP: snap(c.file); break;
    case Op::DUMP: dump(c.file); break;
    }
}

// Runs commands back to back until one sets a hold or the list ends. A row of keys therefore goes
// out in a single pass.
void run(bool at_poll) {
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
    // The read loop stops on an error as well as at the end of the file, and ferror has to be
    // asked while the stream is still open.
    const bool ok = std::ferror(f) == 0;
    std::fclose(f);
    return ok;
}

}  // namespace

bool script_parse(std::string_view text, const std::string& base_dir, std::string& error) {
    // Cleared first, so a script that fails to parse leaves nothing of an earlier one to run.
    script_reset();
    std::vector<Command> commands;
    Parser parser{base_dir, commands, 0, {}};
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        // Blank and comment lines are counted as well, so reported numbers match the file.
        ++parser.line;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const std::string_view content = trim(line);
        if (content.empty() || content.front() == '#') continue;
        // Passes the line with only its leading blanks removed, because "type" needs the trailing
        // ones.
        if (!parser.command(line.substr(line.find_first_not_of(" \t")))) {
            error = parser.error;
            return false;
        }
    }
    // Stored only after every line has parsed, so a bad line cannot leave half a script behind.
    script.commands = std::move(commands);
    script.line_count = parser.line;
    return true;
}

bool script_load(const char* path, std::string& error) {
    script_reset();
    std::string text;
    if (!read_whole_file(path, text)) {
        error = "cannot read the file";
        return false;
    }
    char cwd[PATH_MAX];
    // The directory is taken now, so a later change of directory does not move the snap and dump
    // files. If it cannot be read, names stay as written.
    const std::string base = getcwd(cwd, sizeof cwd) != nullptr ? cwd : "";
    return script_parse(text, base, error);
}

void script_reset() { script = Script{}; }

void script_start() { script.started = true; }

void script_keyboard_poll() {
    if (!script.started) return;
    // The hold is tested only here, so a state that comes and goes between two polls is not
    // noticed.
    if (script.hold == Hold::UNTIL && InstallState == script.until_state) script.hold = Hold::NONE;
    run(true);
}

void script_frame_presented() {
    if (!script.started) return;
    // After "wait 3" the third later frame brings the count to 0, and the commands that follow run
    // in that same call. The frame that starts a wait is not counted.
    if (script.hold == Hold::WAIT && --script.frames_left <= 0) script.hold = Hold::NONE;
    run(false);
}

// Moves on only if nothing holds the script; it ends neither kind of hold.
void script_editor_waiting() {
    if (script.started) run(false);
}

// Tells whether the script can give no more input while the installer stays in this state. An
// until for another state counts as stalled, a running wait does not, and without a hold it
// depends on commands being left.
bool script_stalled_in(uint8_t state) {
    if (script.hold == Hold::UNTIL) return script.until_state != state;
    return script.hold == Hold::NONE && script.next >= script.commands.size();
}

uint32_t script_exhaustion_line() {
    // Names the command being waited on, or the line after the last: a script of 12 lines that has
    // run out gives 13.
    return script.hold != Hold::NONE ? script.hold_line : script.line_count + 1;
}
