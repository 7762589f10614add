// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/files/setting_text.h"

#include <cstdlib>

#include "host/files/formatted.h"
#include "host/files/program_name.h"
#include "host/files/translation.h"

namespace {

// Makes setting values fit for one-line messages and converts paths between "~" and $HOME. Both
// printable forms share this byte loop; setting_refusal applies it to the value alone, so name and
// reason go in as given. HOME is read afresh at each call.
std::string shown(std::string_view text, bool ascii_only) {
    std::string out;
    for (char c : text) {
        const auto byte = static_cast<uint8_t>(c);
        // Compared unsigned: byte 0xC3 of a UTF-8 letter passes as it is, but becomes \xC3 under
        // ascii_only.
        if (byte >= 0x20 && byte != 0x7F && (!ascii_only || byte < 0x80)) {
            out += c;
        } else {
            out += "\\x";
            out += hex_byte(byte);
        }
    }
    return out;
}

}  // namespace

std::string hex_byte(uint8_t byte) {
    static constexpr char HEX[] = "0123456789ABCDEF";
    return {HEX[byte >> 4], HEX[byte & 15]};
}

std::string printable(std::string_view text) { return shown(text, false); }

std::string printable_ascii(std::string_view text) { return shown(text, true); }

std::string setting_refusal(std::string_view name, std::string_view value, std::string_view why) {
    return formatted(tr("%s: %s=%s: %s"), program_name(), std::string(name).c_str(), printable(value).c_str(),
                     std::string(why).c_str());
}

std::string home_expanded(std::string_view value) {
    // "~other/x" stays as written: only a slash or the end may follow the tilde.
    if (value.empty() || value[0] != '~' || (value.size() > 1 && value[1] != '/')) return std::string(value);
    const char* home = std::getenv("HOME");
    if (home == nullptr || *home == '\0') return std::string(value);
    std::string out = home;
    if (value.size() > 1) {
        // The value brings its own slash: HOME "/home/me/" and "~/x" give "/home/me/x", and HOME
        // "/" gives "/x".
        if (!out.empty() && out.back() == '/') out.pop_back();
        out += value.substr(1);
    }
    return out;
}

std::string home_shortened(std::string_view path) {
    const char* home_value = std::getenv("HOME");
    std::string_view home = home_value != nullptr ? home_value : "";
    while (home.size() > 1 && home.back() == '/') home.remove_suffix(1);
    if (home.empty() || home == "/" || !path.starts_with(home)) return std::string(path);
    if (path.size() == home.size()) return "~";
    // "/home/meg" begins with "/home/me" but lies outside it.
    if (path[home.size()] != '/') return std::string(path);
    return "~" + std::string(path.substr(home.size()));
}
