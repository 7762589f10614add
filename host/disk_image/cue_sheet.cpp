// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/disk_image/cue_sheet.h"
#include "host/files/formatted.h"
#include "host/files/translation.h"

#include <vector>

namespace {

// Reads a cue sheet line by line: words_of cuts each line into words, and parse_cue_sheet acts on
// FILE, TRACK and INDEX and passes over the rest. A FILE line sets the name that later TRACK lines
// take up, a MODE1 TRACK becomes the candidate, and its INDEX 01 completes it. The flags carry
// this from line to line, so the order of lines matters. The track is filled in along the way and
// holds a full answer only with CUE_FOUND.
constexpr std::string_view BLANKS = " \t\r";

// Only `a` is folded to capitals, so `b` must be given in capitals: "file" matches "FILE", but
// nothing typed in letters matches "file".
bool same_word(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const char x = a[i] >= 'a' && a[i] <= 'z' ? static_cast<char>(a[i] - 32) : a[i];
        if (x != b[i]) return false;
    }
    return true;
}

// The words of a line; a quoted word may hold blanks.
std::vector<std::string> words_of(std::string_view line) {
    std::vector<std::string> words;
    size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && BLANKS.find(line[at]) != std::string_view::npos) ++at;
        if (at == line.size()) break;
        if (line[at] == '"') {
            const size_t close = line.find('"', at + 1);
            // A quote that is never closed takes the rest of the line as its word.
            const size_t end = close == std::string_view::npos ? line.size() : close;
            words.emplace_back(line.substr(at + 1, end - at - 1));
            at = end + 1;
            continue;
        }
        const size_t end = std::min(line.find_first_of(BLANKS, at), line.size());
        words.emplace_back(line.substr(at, end - at));
        at = end;
    }
    return words;
}

// mm:ss:ff, 75 frames a second, as a sector number.
bool read_msf(std::string_view text, uint64_t* sector) {
    uint64_t parts[3] = {0, 0, 0};
    size_t part = 0;
    size_t digits = 0;
    for (const char c : text) {
        if (c == ':') {
            // A colon needs a digit before it, and a third colon is refused before `part` could
            // index past the array.
            if (digits == 0 || ++part > 2) return false;
            digits = 0;
            continue;
        }
        if (c < '0' || c > '9' || ++digits > 6) return false;
        parts[part] = parts[part] * 10 + static_cast<uint64_t>(c - '0');
    }
    // Minutes have no limit but their six digits. 00:02:00 gives (0 * 60 + 2) * 75 + 0 = sector
    // 150.
    if (part != 2 || digits == 0 || parts[1] > 59 || parts[2] > 74) return false;
    *sector = (parts[0] * 60 + parts[1]) * 75 + parts[2];
    return true;
}

}  // namespace

CueVerdict parse_cue_sheet(std::string_view text, CueTrack* track, std::string* why) {
    if (text.size() > CUE_SHEET_MAX_BYTES || text.find('\0') != std::string_view::npos) return CUE_NOT_CUE;
    bool saw_file = false, saw_track = false, in_data_track = false, found = false;
    std::string file;
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        const std::vector<std::string> words = words_of(text.substr(at, end - at));
        at = end + 1;
        if (words.empty()) continue;
        const std::string& key = words[0];
        if (same_word(key, "FILE") && words.size() >= 2) {
            saw_file = true;
            file = words[1];
            // An INDEX between this line and the next TRACK belongs to no data track.
            in_data_track = false;
        } else if (same_word(key, "TRACK") && words.size() >= 3) {
            saw_track = true;
            // The track after the one found ends the search, so nothing later can overwrite the
            // result.
            if (found) break;
            in_data_track = !file.empty() &&
                            (same_word(words[2], "MODE1/2352") || same_word(words[2], "MODE1/2048"));
            if (in_data_track) {
                track->file = file;
                track->raw = same_word(words[2], "MODE1/2352");
                track->start_sector = 0;
            }
        } else if (same_word(key, "INDEX") && words.size() >= 3 && in_data_track && !found) {
            uint64_t sector = 0;
            // The time is read before the index number is looked at, so a malformed INDEX 00 also
            // makes the sheet damaged.
            if (!read_msf(words[2], &sector)) {
                *why = formatted(tr("the cue sheet's INDEX %s is no time"), words[2].c_str());
                return CUE_DAMAGED;
            }
            if (words[1] == "01" || words[1] == "1") {
                track->start_sector = sector;
                found = true;
            }
        }
    }
    if (!saw_file || !saw_track) return CUE_NOT_CUE;
    // Reached with audio tracks alone, and also when a MODE1 track has no INDEX 01.
    if (!found) {
        *why = tr("the cue sheet names no MODE1 data track");
        return CUE_DAMAGED;
    }
    return CUE_FOUND;
}
