#include "host/files/setting_text.h"

std::string printable(std::string_view text) {
    static constexpr char HEX[] = "0123456789ABCDEF";
    std::string out;
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte != 0x7F) {
            out += c;
        } else {
            out += "\\x";
            out += HEX[byte >> 4];
            out += HEX[byte & 15];
        }
    }
    return out;
}

std::string setting_refusal(std::string_view name, std::string_view value, std::string_view why) {
    std::string line(name);
    line += '=';
    line += printable(value);
    line += ": ";
    line += why;
    return line;
}
