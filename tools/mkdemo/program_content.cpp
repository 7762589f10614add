// SPDX-License-Identifier: GPL-2.0-or-later
#include "tools/mkdemo/game_content.h"

#include <string_view>

#include "tools/mkdemo/content_bytes.h"

namespace {

using namespace std::string_view_literals;

// Byte patterns in the manner of 16/32-bit x86 code; the x marks an operand
// byte drawn at random.
constexpr std::string_view CODE_PATTERNS[] = {
    "\x55\x8B\xEC"sv,   "\x5D\xC3"sv,
    "\x8B\x45x"sv,      "\x89\x45x"sv,
    "\xE8xx\x00\x00"sv, "\x83\xC4x"sv,
    "\x50"sv,           "\x53\x56\x57"sv,
    "\x5F\x5E\x5B"sv,   "\x33\xC0"sv,
    "\x3D\x00\x00xx"sv, "\x74x"sv,
    "\x75x"sv,          "\xEBx"sv,
    "\xB8xx\x00\x00"sv, "\x8B\x15xx\x00\x00"sv,
    "\xA1xx\x00\x00"sv, "\xC7\x05xx\x00\x00x\x00\x00\x00"sv,
    "\x0F\xB6\x45x"sv,  "\x8D\x45x"sv,
    "\xFF\x75x"sv,      "\x6Ax"sv,
    "\xC1\xE0\x02"sv,   "\x03\xC2"sv,
    "\x2B\xC8"sv,       "\x90"sv,
};

// clang-format off
const char* const PROGRAM_TEXTS[] = {
    "KESTRAVOL", "DATA DISK", "Not enough memory to start the game\r\n$",
    "Sound card not found, running silent\r\n$", "Insert the data disk and press a key\r\n$",
    "mission briefing", "DATA\\GAME%02d.DAT", "DATA\\MAP%02d.DAT", "DATA\\MISS%02d.DAT",
    "HSPR-0-D.DAT", "SOUND-D.DAT", "Press ESC to leave", "Hovering over the valley",
    "runtime error %d at %04X:%04X\r\n", "DOS/4GW protected mode", "SAVE2\\SLOT%d.SAV",
};
// clang-format on

void append_code(Bytes& out, Prng& prng, uint32_t end) {
    // The end is a total size of out, header included, not a count of bytes to add.
    while (out.size() < end) {
        const uint32_t roll = prng_below(prng, 100);
        // About 8 rolls in 100 copy earlier output, but only past 4096 bytes, which keeps the
        // subtraction of 2048 below from wrapping.
        if (roll < 8 && out.size() > 4096) {
            // Routines that repeat an earlier one nearly unchanged.
            const uint32_t length = 16 + prng_below(prng, 96);
            // The start lies at least 1793 bytes before the current end and a copy is at most 111
            // bytes long, so it reads only bytes already written.
            const uint32_t from = 256 + prng_below(prng, static_cast<uint32_t>(out.size()) - 2048);
            for (uint32_t i = 0; i < length && out.size() < end; ++i) out.push_back(out[from + i]);
            continue;
        }
        const std::string_view pattern = CODE_PATTERNS[skewed_below(prng, std::size(CODE_PATTERNS))];
        for (char c : pattern) {
            // A pattern may be cut in the middle so that the code stops exactly at the end.
            if (out.size() >= end) break;
            // Since 'x' stands for a random operand, no pattern can hold the literal byte 0x78.
            out.push_back(c == 'x' ? static_cast<uint8_t>(skewed_below(prng, 256)) : static_cast<uint8_t>(c));
        }
    }
}

// Unlike append_code, this finishes its last text even beyond the end; make_program cuts off the
// excess.
void append_texts(Bytes& out, Prng& prng, uint32_t end) {
    while (out.size() < end) {
        put_text(out, PROGRAM_TEXTS[prng_below(prng, std::size(PROGRAM_TEXTS))]);
        out.push_back(0);
    }
}

}  // namespace

Bytes make_program(uint64_t seed, std::string_view label, uint32_t size) {
    Prng prng = prng_for(seed, label);
    Bytes out;
    out.reserve(size);
    const uint32_t relocations = 64 + prng_below(prng, 192);
    // Rounded up to whole 16-byte paragraphs, the unit of the header size field: 64 relocations
    // need 284 bytes and get 288.
    const uint32_t header_bytes = (28 + 4 * relocations + 15) / 16 * 16;
    put_text(out, "MZ");
    // Bytes used in the last 512-byte page, then the number of pages: a size of 1000 gives 488 and
    // 2.
    put_le16(out, size % 512);
    put_le16(out, (size + 511) / 512);
    put_le16(out, relocations);
    put_le16(out, header_bytes / 16);
    put_le16(out, 0x0100);  // minimum extra paragraphs
    put_le16(out, 0xFFFF);  // maximum extra paragraphs
    put_le16(out, 0x2000);  // stack segment
    put_le16(out, 0xFFFE);  // stack pointer
    put_le16(out, 0);       // checksum
    put_le16(out, 0);       // entry offset
    put_le16(out, 0);       // entry segment
    put_le16(out, 28);      // relocation table offset
    put_le16(out, 0);       // overlay
    uint32_t at = 0;
    for (uint32_t i = 0; i < relocations; ++i) {
        // Steps of at least 2 keep the addresses rising and their 16-bit words apart.
        at += 2 + skewed_below(prng, 600);
        put_le16(out, at & 0xFFFF);
        // The address is stored as offset, then segment: 0x12345 becomes 0x2345 and 0x1000, and
        // 0x1000 * 16 + 0x2345 gives it back.
        put_le16(out, at >> 16 << 12);
    }
    out.resize(header_bytes, 0);
    // Code runs up to seven eighths of the size and texts fill the rest: for 80000 bytes they
    // start at 70000.
    append_code(out, prng, size - size / 8);
    append_texts(out, prng, size);
    out.resize(size);
    return out;
}
