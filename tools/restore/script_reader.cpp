// SPDX-License-Identifier: GPL-2.0-or-later
#include "tools/restore/script_reader.h"

#include "host/files/formatted.h"
#include "host/files/translation.h"

#include <algorithm>

namespace {

// Turns the raw bytes of a script into copies and skipped lines. read_restore_script cuts the
// bytes into lines and numbers them; read_line judges one line at a time, splitting it with
// words_of and testing the words with the small predicates. The text read_line returns, together
// with whether it filled in the copy, decides which list the line lands in, if any. No state is
// kept between calls. dos_wildcard_match is not part of that path: it takes one pattern and one
// name and compares them field by field.
bool is_blank(char c) { return c == ' ' || c == '\t'; }

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

// `b` must be given in capitals, since only `a` is raised before the comparison.
bool same_word(const std::string& a, const char* b) {
    size_t i = 0;
    for (; i < a.size() && b[i] != '\0'; ++i)
        if (upper(a[i]) != b[i]) return false;
    // Both must end together: "COPYa" against "COPY" stops at i = 4 with a letter of `a` left
    // over, so it is another word.
    return i == a.size() && b[i] == '\0';
}

// A word in double quotes, as COPY takes a path with blanks, is one word
// without its quotes; false for a quote left open.
bool words_of(const std::string& text, std::vector<std::string>* words) {
    size_t at = 0;
    while (at < text.size()) {
        while (at < text.size() && is_blank(text[at])) ++at;
        if (at < text.size() && text[at] == '"') {
            const size_t close = text.find('"', at + 1);
            if (close == std::string::npos) return false;
            words->push_back(text.substr(at + 1, close - at - 1));
            // The closing quote ends the word even with no blank after it: "a b"c d gives the
            // three words a b, c and d.
            at = close + 1;
            continue;
        }
        size_t end = at;
        while (end < text.size() && !is_blank(text[end])) ++end;
        // Trailing blanks leave `end` equal to `at`. Without this test they would add an empty
        // word, which read_line would refuse as an empty path.
        if (end > at) words->push_back(text.substr(at, end - at));
        at = end;
    }
    return true;
}

// "/B", "/v", "/-Y": a switch, not a host path.
bool is_switch(const std::string& word) {
    // Length tells a switch from a path: /home is too long to be one, but a bare /a counts as a
    // switch.
    if (word.size() == 2) return word[0] == '/' && word[1] != '/' && word[1] != '\\';
    return word.size() == 3 && word[0] == '/' && word[1] == '-';
}

bool harmless_switch(const std::string& word) {
    return same_word(word, "/B") || same_word(word, "/V") || same_word(word, "/Y") || same_word(word, "/-Y");
}

bool wildcard_in_directory_part(const std::string& path) {
    const size_t last = path.find_last_of("/\\");
    return last != std::string::npos && has_wildcard(path.substr(0, last));
}

// The reason a line is skipped, or "" when `line` is a copy (filled in).
std::string read_line(const std::string& raw, CopyLine* copy) {
    if (raw.size() > SCRIPT_MAX_LINE) return formatted(tr("longer than %u characters"), unsigned{SCRIPT_MAX_LINE});
    // Taken as unsigned so that bytes from 0x80 up pass; as negative chars they would fall below
    // 0x20 and be refused.
    for (unsigned char c : raw)
        if ((c < 0x20 && c != '\t') || c == 0x7F) return tr("not text");
    std::string text = raw;
    while (!text.empty() && is_blank(text.front())) text.erase(0, 1);
    if (!text.empty() && text.front() == '@') text.erase(0, 1);
    std::vector<std::string> words;
    if (!words_of(text, &words)) return tr("leaves a quote open");
    if (words.empty()) return "";
    if (same_word(words[0], "REM") || words[0].starts_with("::")) return "";
    if (!same_word(words[0], "COPY")) return tr("not a COPY line");
    std::vector<std::string> paths;
    for (size_t i = 1; i < words.size(); ++i) {
        if (is_switch(words[i])) {
            if (!harmless_switch(words[i]))
                return formatted(tr("the switch %s is not supported"), words[i].c_str());
            continue;
        }
        paths.push_back(words[i]);
    }
    for (const std::string& p : paths) {
        // "" is a word of its own, and names nothing to copy from or to.
        if (p.empty()) return tr("names an empty path");
        // A quote can still turn up here, because words_of removes quotes only where a word starts
        // with one: a"b keeps its own.
        if (p.find_first_of("+,;=\"|<>") != std::string::npos)
            return tr("joins or quotes files, which is not supported");
    }
    if (paths.size() != 2) return paths.size() < 2 ? tr("names no target") : tr("names more than two paths");
    if (has_wildcard(paths[1])) return tr("has a wildcard in its target");
    if (wildcard_in_directory_part(paths[0])) return tr("has a wildcard in a directory name");
    // Filled in only once nothing can refuse the line. The caller takes no reason and an empty
    // source as a line to pass silently, which is also why an empty path had to be refused above.
    copy->source = paths[0];
    copy->target = paths[1];
    return "";
}

// A star takes the rest of its field, a question mark one character or none
// at the field's end.
bool field_match(const std::string& pattern, const std::string& field) {
    size_t i = 0;
    for (; i < pattern.size(); ++i) {
        if (pattern[i] == '*') return true;
        if (pattern[i] == '?') continue;
        if (i >= field.size() || upper(pattern[i]) != upper(field[i])) return false;
    }
    if (field.size() <= pattern.size()) {
        for (size_t k = field.size(); k < pattern.size(); ++k)
            if (pattern[k] != '?') return false;
        return true;
    }
    return false;
}

}  // namespace

bool has_wildcard(const std::string& text) { return text.find_first_of("*?") != std::string::npos; }

bool dos_wildcard_match(const std::string& pattern, const std::string& name) {
    const size_t pattern_dot = pattern.find('.');
    const std::string pattern_base = pattern.substr(0, pattern_dot);
    const std::string pattern_ext = pattern_dot == std::string::npos ? "" : pattern.substr(pattern_dot + 1);
    const size_t name_dot = name.rfind('.');
    const std::string base = name.substr(0, name_dot);
    const std::string ext = name_dot == std::string::npos ? "" : name.substr(name_dot + 1);
    // Without this, a lone star would have an empty extension pattern and miss MAIN.EXE.
    if (pattern_dot == std::string::npos && pattern_base == "*") return true;  // "*" takes every name
    return field_match(pattern_base, base) && field_match(pattern_ext, ext);
}

RestoreScript read_restore_script(std::span<const uint8_t> bytes) {
    RestoreScript script;
    if (bytes.size() > SCRIPT_MAX_BYTES) {
        bytes = bytes.first(SCRIPT_MAX_BYTES);
        script.skipped.push_back({0, "it is larger than " + std::to_string(SCRIPT_MAX_BYTES >> 20) +
                                         " MiB; only its start is read"});
    }
    const auto end_of_file = std::find(bytes.begin(), bytes.end(), uint8_t{0x1A});
    bytes = bytes.first(static_cast<size_t>(end_of_file - bytes.begin()));
    uint32_t number = 0;
    size_t at = 0;
    while (at < bytes.size()) {
        size_t end = at;
        while (end < bytes.size() && bytes[end] != '\n') ++end;
        std::string raw(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                        bytes.begin() + static_cast<std::ptrdiff_t>(end));
        // After a last line without an end this is one past the size, which the loop condition
        // also takes as finished.
        at = end + 1;
        // Silent lines count too, so the numbers reported are those of the script's own lines.
        ++number;
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        CopyLine copy{number, {}, {}};
        const std::string why = read_line(raw, &copy);
        if (!why.empty()) {
            script.skipped.push_back({number, why});
        } else if (!copy.source.empty()) {
            script.copies.push_back(std::move(copy));
        }
    }
    return script;
}
