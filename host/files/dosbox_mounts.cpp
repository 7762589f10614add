// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/files/dosbox_mounts.h"

#include <cstring>

namespace {

// Turns the text of one configuration into a list of drive mounts without touching a file.
// dosbox_mounts_parse walks the lines, follows which section it is in, and hands each mount or
// imgmount line to split_words for its words and then to read_mount for their meaning. Two kinds
// of failure are kept apart: a text that breaks a limit or leaves a quote open is refused whole,
// while a mount line that is merely of no use here is dropped and the reading goes on.
constexpr std::string_view BLANKS = " \t\r\f\v";

std::string_view trimmed(std::string_view s) {
    const size_t first = s.find_first_not_of(BLANKS);
    // A line of nothing but blanks ends here: substr would throw on npos.
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(BLANKS) - first + 1);
}

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool same_word(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

// Splits at blanks; double quotes hold blanks and are dropped. False for a
// quote left open.
bool split_words(std::string_view line, std::vector<std::string>* words) {
    words->clear();
    size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && BLANKS.find(line[at]) != std::string_view::npos) ++at;
        if (at == line.size()) break;
        std::string word;
        // A word ends only at a blank outside quotes, so quoted and bare pieces grow together: /a"
        // b"/c becomes the one word /a b/c.
        while (at < line.size() && BLANKS.find(line[at]) == std::string_view::npos) {
            if (line[at] != '"') {
                word += line[at++];
                continue;
            }
            const size_t close = line.find('"', at + 1);
            if (close == std::string_view::npos) return false;
            word.append(line.substr(at + 1, close - at - 1));
            at = close + 1;
        }
        words->push_back(std::move(word));
    }
    return true;
}

// A drive as DOSBox takes it: one letter, with or without the colon.
char drive_letter(std::string_view word) {
    if (word.empty() || word.size() > 2 || (word.size() == 2 && word[1] != ':')) return 0;
    const char c = lower(word[0]);
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : '\0';
}

// The options of mount that take the next word as their value.
bool takes_value(std::string_view option) {
    // Left out of this list, an option's value would be taken for an operand: in "mount -t floppy
    // a /fl" the drive would be "floppy" and the line would be dropped.
    constexpr std::string_view WITH_VALUE[] = {"-t",     "-label", "-freesize", "-size",
                                               "-usecd", "-fs",    "-ide",      "-chs"};
    for (std::string_view o : WITH_VALUE)
        if (same_word(option, o)) return true;
    return false;
}

std::string joined(std::string_view dir, std::string_view name) {
    std::string out(dir);
    if (out.empty() || out.back() != '/') out += '/';
    return out.append(name);
}

// One mount line (its words after "mount"): false when it mounts nothing
// this program can use (no letter, no path, an overlay, a "~" without a home).
bool read_mount(const std::vector<std::string>& words, std::string_view conf_dir, std::string_view home,
                DosboxMount* mount) {
    bool unmount = false, relative_to_conf = false;
    std::vector<std::string_view> operands;
    for (size_t i = 1; i < words.size(); ++i) {
        const std::string_view word = words[i];
        if (word.size() < 2 || word[0] != '-') {
            operands.push_back(word);
            continue;
        }
        if (same_word(word, "-u")) unmount = true;
        if (same_word(word, "-pr")) relative_to_conf = true;
        if (!takes_value(word)) continue;
        if (++i == words.size()) return false;
        // An overlay lies over a drive that exists already: it is no drive of its own.
        if (same_word(word, "-t") && same_word(words[i], "overlay")) return false;
    }
    if (operands.empty() || (mount->letter = drive_letter(operands[0])) == 0) return false;
    mount->unmount = unmount;
    // An unmount needs no path. As -u may stand before or after the letter, all options are read
    // before this is decided.
    if (unmount) return true;
    if (operands.size() < 2 || operands[1].empty()) return false;
    std::string_view path = operands[1];
    if (path[0] == '~' && (path.size() == 1 || path[1] == '/')) {
        if (home.empty()) return false;
        // "~/dos" leaves "dos" to join; a bare "~" leaves an empty name, so with the home /home/me
        // the path is /home/me/. "~other/x" does not come here and stays as written.
        mount->path = joined(home, path.substr(path.size() == 1 ? 1 : 2));
    } else if (path[0] != '/' && relative_to_conf) {
        mount->path = joined(conf_dir, path);
    } else {
        mount->path = std::string(path);
    }
    return true;
}

}  // namespace

bool dosbox_mounts_parse(std::string_view text, std::string_view conf_dir, std::string_view home,
                         std::vector<DosboxMount>* mounts, std::string* fault) {
    if (text.size() > DOSBOX_CONF_MAX_BYTES) {
        *fault = "larger than 1 MiB";
        return false;
    }
    if (text.find('\0') != std::string_view::npos) {
        *fault = "binary content";
        return false;
    }
    // Collected apart and appended only at the end, so a fault on a late line leaves *mounts as it
    // was.
    std::vector<DosboxMount> found;
    std::vector<std::string> words;
    bool in_autoexec = false;
    uint32_t number = 0;
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view raw = text.substr(at, end - at);
        // Steps over the newline. A text that ends in one has no empty line after it, and a last
        // line without one is still read.
        at = end + 1;
        ++number;
        // Holds for the lines of every section, and for the raw line, outer blanks included.
        if (raw.size() > DOSBOX_LINE_MAX_BYTES) {
            *fault = "line " + std::to_string(number) + " is longer than " +
                     std::to_string(DOSBOX_LINE_MAX_BYTES) + " bytes";
            return false;
        }
        std::string_view line = trimmed(raw);
        if (!line.empty() && line[0] == '[') {
            const size_t close = line.find(']');
            // In "[ autoexec ]" the bracket closes at index 11, so 10 characters are taken and
            // then trimmed. A header without "]" ends an [autoexec] section too.
            in_autoexec = close != std::string_view::npos &&
                          same_word(trimmed(line.substr(1, close - 1)), "autoexec");
            continue;
        }
        if (!in_autoexec) continue;
        if (!line.empty() && line[0] == '@') line = trimmed(line.substr(1));
        // Only the first word tells a mount line; comments and the rest are passed by.
        const std::string_view first = line.substr(0, line.find_first_of(BLANKS));
        const bool image = same_word(first, "imgmount");
        if (!image && !same_word(first, "mount")) continue;
        // Quotes are looked at in mount lines only, so an echo with an open quote does not condemn
        // the file.
        if (!split_words(line, &words)) {
            *fault = "line " + std::to_string(number) + " leaves a quote open";
            return false;
        }
        DosboxMount mount{number, 0, false, {}, image};
        if (read_mount(words, conf_dir, home, &mount)) found.push_back(std::move(mount));
    }
    mounts->insert(mounts->end(), std::make_move_iterator(found.begin()), std::make_move_iterator(found.end()));
    return true;
}
