// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/headless/us_keyboard.h"

namespace {

// clang-format off
constexpr UsKey KEYS[] = {
    {"ESC", 0x01, 27, 0},         {"1", 0x02, '1', '!'},        {"2", 0x03, '2', '@'},
    {"3", 0x04, '3', '#'},        {"4", 0x05, '4', '$'},        {"5", 0x06, '5', '%'},
    {"6", 0x07, '6', '^'},        {"7", 0x08, '7', '&'},        {"8", 0x09, '8', '*'},
    {"9", 0x0A, '9', '('},        {"0", 0x0B, '0', ')'},        {"MINUS", 0x0C, '-', '_'},
    {"EQUALS", 0x0D, '=', '+'},   {"BACKSPACE", 0x0E, 8, 0},    {"TAB", 0x0F, 9, 0},
    {"Q", 0x10, 'q', 'Q'},        {"W", 0x11, 'w', 'W'},        {"E", 0x12, 'e', 'E'},
    {"R", 0x13, 'r', 'R'},        {"T", 0x14, 't', 'T'},        {"Y", 0x15, 'y', 'Y'},
    {"U", 0x16, 'u', 'U'},        {"I", 0x17, 'i', 'I'},        {"O", 0x18, 'o', 'O'},
    {"P", 0x19, 'p', 'P'},        {"LBRACKET", 0x1A, '[', '{'}, {"RBRACKET", 0x1B, ']', '}'},
    {"ENTER", 0x1C, 13, 0},       {"A", 0x1E, 'a', 'A'},        {"S", 0x1F, 's', 'S'},
    {"D", 0x20, 'd', 'D'},        {"F", 0x21, 'f', 'F'},        {"G", 0x22, 'g', 'G'},
    {"H", 0x23, 'h', 'H'},        {"J", 0x24, 'j', 'J'},        {"K", 0x25, 'k', 'K'},
    {"L", 0x26, 'l', 'L'},        {"SEMICOLON", 0x27, ';', ':'}, {"APOSTROPHE", 0x28, '\'', '"'},
    {"GRAVE", 0x29, '`', '~'},    {"BACKSLASH", 0x2B, '\\', '|'}, {"Z", 0x2C, 'z', 'Z'},
    {"X", 0x2D, 'x', 'X'},        {"C", 0x2E, 'c', 'C'},        {"V", 0x2F, 'v', 'V'},
    {"B", 0x30, 'b', 'B'},        {"N", 0x31, 'n', 'N'},        {"M", 0x32, 'm', 'M'},
    {"COMMA", 0x33, ',', '<'},    {"PERIOD", 0x34, '.', '>'},   {"SLASH", 0x35, '/', '?'},
    {"SPACE", 0x39, ' ', 0},      {"F1", 0x3B, 0, 0},           {"F2", 0x3C, 0, 0},
    {"F3", 0x3D, 0, 0},           {"F4", 0x3E, 0, 0},           {"F5", 0x3F, 0, 0},
    {"F6", 0x40, 0, 0},           {"F7", 0x41, 0, 0},           {"F8", 0x42, 0, 0},
    {"F9", 0x43, 0, 0},           {"F10", 0x44, 0, 0},          {"UP", 0x48, 0, 0},
    {"LEFT", 0x4B, 0, 0},         {"RIGHT", 0x4D, 0, 0},        {"DOWN", 0x50, 0, 0},
};
// clang-format on

bool same_name(std::string_view a, std::string_view b) {
    // Lengths must match first, so b can be indexed by a's positions and F1 is not taken for F10.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char c = a[i];
        // Only a is raised to upper case, so b must already be in capitals, as the names in KEYS
        // are: esc becomes ESC and matches.
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (c != b[i]) return false;
    }
    return true;
}

// Walks KEYS in table order and returns the first entry the predicate accepts. The pointer leads
// into the constant table, so it stays valid for the whole run and is not to be freed.
template <typename Match>
const UsKey* find_key(Match match) {
    for (const UsKey& k : KEYS)
        if (match(k)) return &k;
    return nullptr;
}

}  // namespace

const UsKey* us_key_by_name(std::string_view name) {
    return find_key([&](const UsKey& k) { return same_name(name, k.name); });
}

// Some codes inside the table's range have no entry: 0x1D falls between ENTER and A, so it gives
// nullptr.
const UsKey* us_key_by_scan(uint8_t scan) {
    return find_key([&](const UsKey& k) { return k.scan == scan; });
}

const UsKey* us_key_for_char(uint8_t character) {
    // Zero marks an absent character. Without this test a search for 0 would return ESC, whose
    // shifted field is 0.
    if (character == 0) return nullptr;
    // Either column selects the key, so 'a' and 'A' both give scan 0x1E and the caller must keep
    // the character to tell them apart.
    return find_key([&](const UsKey& k) { return k.plain == character || k.shifted == character; });
}
