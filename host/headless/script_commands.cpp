// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/headless/script_commands.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <utility>

#include "state/installer_state.h"
#include "host/headless/us_keyboard.h"
#include "input/mouse.h"
#include "host/files/formatted.h"
#include "host/files/translation.h"

namespace {

// Turns the text of a script into a list of ScriptCommand. parse_script cuts it into lines and
// hands those that are neither blank nor a comment to one Parser, whose command method chooses by
// the first word and appends to the shared output. The first malformed line ends the parse: fail
// stores the message with its line number, the false passes upward, and parse_script empties the
// output. Most arguments come from split_words, but type, snap and dump read the line itself,
// since blanks may belong to their text.
std::string_view trim(std::string_view s) {
    const size_t first = s.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const size_t last = s.find_last_not_of(" \t");
    return s.substr(first, last - first + 1);
}

// The words are views into s, so they last only as long as the text behind it.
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
    // A bare "0x" is too short for the hex branch and is then refused at its 'x' as a decimal
    // digit.
    int base = 10;
    bool negative = false;
    if (hex_allowed && s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        base = 16;
        s.remove_prefix(2);
    } else if (!s.empty() && s[0] == '-') {
        negative = true;
        s.remove_prefix(1);
    }
    // Nine digits at most: a decimal stays within 999999999, which is why callers may cast it to
    // int32_t. A lone "-" is empty by now and is refused here too.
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

// Holds references only: the base directory and the output list must outlive it. parse_script
// raises line before each command, and every command is stamped with it.
struct Parser {
    const std::string& base_dir;
    std::vector<ScriptCommand>& out;
    uint32_t line;
    std::string error;

    bool fail(const std::string& why) {
        error = "line " + std::to_string(line) + ": " + why;
        return false;
    }

    // n counts the command word too, so 'mouse' asks for 3 and the message speaks of 2 arguments.
    bool need_words(const std::vector<std::string_view>& w, size_t n) {
        if (w.size() == n) return true;
        return fail("'" + std::string(w[0]) + "' takes " + std::to_string(n - 1) +
                    (n == 2 ? " argument" : " arguments"));
    }

    std::string output_path(std::string_view name) {
        // front() needs a name that is not empty; command refuses an empty one first.
        if (name.front() == '/' || base_dir.empty()) return std::string(name);
        return base_dir + "/" + std::string(name);
    }

    bool key(const std::vector<std::string_view>& w) {
        if (w.size() < 2 || w.size() > 3) return fail(tr("'key' takes a key name and an optional character code"));
        int32_t scan;
        uint8_t character = 0;
        // Names go before numbers: "key 0" is the digit key with scan 0x0B, while "key 28" names
        // no key and becomes scan 0x1C.
        if (const UsKey* k = us_key_by_name(w[1])) {
            scan = k->scan;
            character = k->plain;
        } else {
            const std::optional<int64_t> n = parse_number(w[1], true);
            if (!n || *n < 0 || *n > 255)
                return fail(formatted(tr("unknown key '%s'"), std::string(w[1]).c_str()));
            scan = static_cast<int32_t>(*n);
            // A scan code without a named key keeps character 0.
            if (const UsKey* named = us_key_by_scan(static_cast<uint8_t>(scan))) character = named->plain;
        }
        // An explicit code replaces the key's own character, so "key 0x31 0" sends 0 instead of
        // 'n'.
        if (w.size() == 3) {
            const std::optional<int64_t> c = parse_number(w[2], false);
            if (!c || *c < 0 || *c > 255)
                return fail(formatted(tr("bad character code '%s'"), std::string(w[2]).c_str()));
            character = static_cast<uint8_t>(*c);
        }
        out.push_back({ScriptOp::KEY, line, scan, character, {}});
        return true;
    }

    bool type(std::string_view text) {
        for (char c : text) {
            // Works byte by byte, so a UTF-8 letter of two bytes is refused at its first. Keys
            // already appended for the line are dropped by parse_script.
            const UsKey* k = us_key_for_char(static_cast<uint8_t>(c));
            if (k == nullptr) {
                char code[8];
                // The cast keeps a byte such as 0xC3 from being sign-extended where char is
                // signed; the code then always fits its four characters.
                std::snprintf(code, sizeof code, "0x%02X", static_cast<uint8_t>(c));
                return fail(formatted(tr("no US key types the character %s"), code));
            }
            out.push_back({ScriptOp::KEY, line, k->scan, static_cast<uint8_t>(c), {}});
        }
        return true;
    }

    bool mouse(const std::vector<std::string_view>& w) {
        if (!need_words(w, 3)) return false;
        const std::optional<int64_t> x = parse_number(w[1], false), y = parse_number(w[2], false);
        if (!x || !y) return fail(tr("'mouse' takes two whole numbers"));
        // A position off the screen is moved to the nearest edge, not refused: -5 becomes 0. The
        // clamp comes before the narrowing cast.
        const int32_t cx = static_cast<int32_t>(std::clamp<int64_t>(*x, 0, MOUSE_MAX_X));
        const int32_t cy = static_cast<int32_t>(std::clamp<int64_t>(*y, 0, MOUSE_MAX_Y));
        out.push_back({ScriptOp::MOUSE, line, cx, cy, {}});
        return true;
    }

    bool command(std::string_view text) {
        const std::vector<std::string_view> w = split_words(text);
        // Relies on the caller to skip blank lines, as w[0] must exist.
        const std::string_view name = w[0];
        if (name == "key") return key(w);
        if (name == "type") {
            // Just one blank is taken off after the name; further ones, and those at the end of
            // the line, are typed.
            const size_t at = text.find_first_of(" \t");
            if (at == std::string_view::npos || at + 1 >= text.size()) return fail(tr("'type' needs text"));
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
                out.push_back({ScriptOp::BUTTON, line, bits, 0, {}});
                return true;
            }
        if (name == "wait") {
            if (!need_words(w, 2)) return false;
            const std::optional<int64_t> n = parse_number(w[1], false);
            if (!n || *n < 0) return fail(tr("'wait' takes a number of frames"));
            out.push_back({ScriptOp::WAIT, line, static_cast<int32_t>(*n), 0, {}});
            return true;
        }
        if (name == "until") {
            if (!need_words(w, 2)) return false;
            // State 0 stands for an unknown name, so it cannot be waited for.
            const uint8_t state = state_from_name(std::string(w[1]).c_str());
            if (state == 0) return fail(formatted(tr("unknown state '%s'"), std::string(w[1]).c_str()));
            out.push_back({ScriptOp::UNTIL, line, state, 0, {}});
            return true;
        }
        if (name == "snap" || name == "dump") {
            // Takes the rest of the line, so a file name may contain blanks inside but not at its
            // ends.
            const std::string_view file = trim(text.substr(name.size()));
            if (file.empty()) return fail(formatted(tr("'%s' needs a file name"), std::string(name).c_str()));
            out.push_back({name == "snap" ? ScriptOp::SNAP : ScriptOp::DUMP, line, 0, 0, output_path(file)});
            return true;
        }
        return fail(formatted(tr("unknown command '%s'"), std::string(name).c_str()));
    }
};

}  // namespace

bool parse_script(std::string_view text, const std::string& base_dir, ParsedScript& out, std::string& error) {
    out = ParsedScript{};
    Parser parser{base_dir, out.commands, 0, {}};
    // A closing newline starts no further line: "key A" counts one line with or without it.
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        ++parser.line;
        // Without this, 'type' in a file with CRLF line ends would meet the carriage return as a
        // character to type.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const std::string_view content = trim(line);
        if (content.empty() || content.front() == '#') continue;
        // Passes line and not content, because content has lost the trailing blanks that 'type'
        // must keep.
        if (!parser.command(line.substr(line.find_first_not_of(" \t")))) {
            error = parser.error;
            out = ParsedScript{};
            return false;
        }
    }
    out.line_count = parser.line;
    return true;
}
