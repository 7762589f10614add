// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/files/setting_text.h"

namespace {

std::string shown(std::string_view text, bool ascii_only) {
    std::string out;
    for (char c : text) {
        const auto byte = static_cast<uint8_t>(c);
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
    std::string line(name);
    line += '=';
    line += printable(value);
    line += ": ";
    line += why;
    return line;
}
