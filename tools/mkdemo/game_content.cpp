/*
 * Produces made-up game files as byte buffers: programs, sprite and sound banks, levels, missions
 * and option tables. Each generator starts its own random stream from the seed and a label, then
 * draws from it while appending, so the same pair gives the same bytes. The order and number of
 * draws are therefore part of the output, and an extra draw changes what follows it. Most
 * generators append whole items past the wanted size and then cut the buffer; sprite banks keep
 * their last sprite whole instead. For banks, the index is filled in step with the data.
 */
#include "tools/mkdemo/game_content.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "tools/mkdemo/prng.h"

namespace {

using namespace std::string_view_literals;

// Low byte first; the casts drop anything above 16 bits.
void put_le16(Bytes& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void put_le32(Bytes& out, uint32_t v) {
    // Low half first: 0x12345678 is stored as 78 56 34 12.
    put_le16(out, v & 0xFFFF);
    put_le16(out, v >> 16);
}

void put_text(Bytes& out, std::string_view text) { out.insert(out.end(), text.begin(), text.end()); }

// Small numbers far more often than large ones, as in real data.
uint32_t skewed_below(Prng& prng, uint32_t bound) {
    // Multiplying two draws favours small results. The top value cannot occur: for a bound of 4
    // the largest result is 3 * 3 / 4 = 2. The order of the two draws does not matter to the
    // product.
    return prng_below(prng, bound) * prng_below(prng, bound) / bound;
}

// Byte patterns in the manner of 16/32-bit x86 code; the x marks an operand
// byte drawn at random.
constexpr std::string_view CODE_PATTERNS[] = {
    "\x55\x8B\xEC"sv,         "\x5D\xC3"sv,         "\x8B\x45x"sv,       "\x89\x45x"sv,
    "\xE8xx\x00\x00"sv,       "\x83\xC4x"sv,        "\x50"sv,            "\x53\x56\x57"sv,
    "\x5F\x5E\x5B"sv,         "\x33\xC0"sv,         "\x3D\x00\x00xx"sv,  "\x74x"sv,
    "\x75x"sv,                "\xEBx"sv,            "\xB8xx\x00\x00"sv,  "\x8B\x15xx\x00\x00"sv,
    "\xA1xx\x00\x00"sv,       "\xC7\x05xx\x00\x00x\x00\x00\x00"sv,     "\x0F\xB6\x45x"sv,
    "\x8D\x45x"sv,            "\xFF\x75x"sv,        "\x6Ax"sv,           "\xC1\xE0\x02"sv,
    "\x03\xC2"sv,             "\x2B\xC8"sv,         "\x90"sv,
};

// Copied as they stand, so the % marks stay in the output unformatted. The $ is the end mark of
// DOS's print-string call.
const char* const PROGRAM_TEXTS[] = {
    "KESTRAVOL", "DATA DISK", "Not enough memory to start the game\r\n$",
    "Sound card not found, running silent\r\n$", "Insert the data disk and press a key\r\n$",
    "mission briefing", "DATA\\GAME%02d.DAT", "DATA\\MAP%02d.DAT", "DATA\\MISS%02d.DAT",
    "HSPR-0-D.DAT", "SOUND-D.DAT", "Press ESC to leave", "Hovering over the valley",
    "runtime error %d at %04X:%04X\r\n", "DOS/4GW protected mode", "SAVE2\\SLOT%d.SAV",
};

// `end` is the total size the buffer should reach, not a number of bytes to add.
void append_code(Bytes& out, Prng& prng, uint32_t end) {
    while (out.size() < end) {
        const uint32_t roll = prng_below(prng, 100);
        // About 8 rolls in 100 copy earlier bytes, which gives a packer long matches to find.
        // Waiting for 4096 bytes keeps the subtraction below from going negative.
        if (roll < 8 && out.size() > 4096) {
            // Routines that repeat an earlier one nearly unchanged.
            const uint32_t length = 16 + prng_below(prng, 96);
            // At 4097 bytes this gives a start from 256 to 2304. The start stays at least 1793
            // bytes before the end and a copy is at most 111 long, so the source already exists.
            const uint32_t from = 256 + prng_below(prng, static_cast<uint32_t>(out.size()) - 2048);
            for (uint32_t i = 0; i < length && out.size() < end; ++i) out.push_back(out[from + i]);
            continue;
        }
        // The skewed index makes patterns early in the table far more common than later ones.
        const std::string_view pattern = CODE_PATTERNS[skewed_below(prng, std::size(CODE_PATTERNS))];
        // The views carry their length, so zero bytes inside a pattern do not end it.
        for (char c : pattern) {
            if (out.size() >= end) break;
            out.push_back(c == 'x' ? static_cast<uint8_t>(skewed_below(prng, 256))
                                   : static_cast<uint8_t>(c));
        }
    }
}

// May run past `end` by part of a text; make_program cuts the surplus.
void append_texts(Bytes& out, Prng& prng, uint32_t end) {
    while (out.size() < end) {
        put_text(out, PROGRAM_TEXTS[prng_below(prng, std::size(PROGRAM_TEXTS))]);
        out.push_back(0);
    }
}

// One sprite: a rounded body shaded top to bottom, as rows of skips and runs.
void append_sprite(Bytes& out, Prng& prng, uint32_t width, uint32_t height) {
    // From 32 to 176 in steps of 16. With up to 11 for the shade and 1 of noise the sum stays at
    // 188 or less, so it fits a byte.
    const uint32_t base = 32 + 16 * prng_below(prng, 10);
    for (uint32_t y = 0; y < height; ++y) {
        // Twice the distance from the middle row: -height at the top and 0 halfway down.
        const int32_t from_middle = static_cast<int32_t>(2 * y) - static_cast<int32_t>(height);
        // Grows with the square of that distance, which rounds the outline. A sprite 16 wide is
        // inset by 16 / 4 / 2 = 2 in its top row, leaving a run of 12, and by 0 in the middle.
        // Signed arithmetic is needed because from_middle can be negative.
        const uint32_t inset = static_cast<uint32_t>(
            from_middle * from_middle * static_cast<int32_t>(width) /
            static_cast<int32_t>(4 * height * height) / 2);
        const uint32_t run = width > 2 * inset ? width - 2 * inset : 1;
        // A skip is stored as a negative byte, so 2 becomes 254, and a run as a positive one.
        // Widths reach 48 at most, so the two cannot be confused. A skip of 0 is left out because
        // a zero byte ends the row.
        if (inset > 0) out.push_back(static_cast<uint8_t>(-static_cast<int32_t>(inset)));
        out.push_back(static_cast<uint8_t>(run));
        const uint32_t shade = y * 12 / height;
        for (uint32_t x = 0; x < run; ++x) {
            const bool edge = x == 0 || x + 1 == run;
            out.push_back(static_cast<uint8_t>(edge ? 1 : base + shade + prng_below(prng, 2)));
        }
        out.push_back(0);
    }
}

// A short sound: a decaying triangle tone, a noise burst, or a falling chirp.
void append_sample(Bytes& out, Prng& prng, uint32_t length) {
    const uint32_t kind = prng_below(prng, 3);
    uint32_t period = 8 + prng_below(prng, 56);
    uint32_t phase = 0;
    for (uint32_t i = 0; i < length; ++i) {
        // Falls from 120 to about 11 over the sound. A length of 0 never reaches the division.
        const int32_t envelope = static_cast<int32_t>(120 - i * 110 / length);
        int32_t wave = 0;
        // Every 64 samples the period grows by one, up to 120, which lowers the pitch of the
        // chirp.
        if (kind == 2 && i % 64 == 63 && period < 120) ++period;
        if (kind == 1) {
            wave = static_cast<int32_t>(prng_below(prng, 65)) - 32;
        } else {
            phase = (phase + 1) % period;
            const int32_t half = static_cast<int32_t>(period / 2);
            const int32_t at = static_cast<int32_t>(phase);
            // Rises over the first half of the period and falls over the second, between -32 and
            // 32. With a period of 8, phase 0 gives -32 and phase 4 gives 32.
            wave = (at < half ? at * 64 / half : (2 * half - at) * 64 / half) - 32;
        }
        // Unsigned 8-bit samples centred on 128. The loudest swing is 32 * 120 / 64 = 60, plus or
        // minus 1 of noise, so values stay between 67 and 189.
        const int32_t value = 128 + wave * envelope / 64 + static_cast<int32_t>(prng_below(prng, 3)) - 1;
        out.push_back(static_cast<uint8_t>(std::clamp(value, 0, 255)));
    }
}

constexpr std::string_view MISSION_WORDS_EN[] = {"SCOUT", "ESCORT", "CONVOY", "RIDGE", "VALLEY",
                                                 "TOWER", "BRIDGE", "PATROL", "NORTH", "SOUTH"};
constexpr std::string_view MISSION_WORDS_FR[] = {"ECLAIREUR", "ESCORTE", "CONVOI", "CRETE",
                                                 "VALLEE", "TOUR", "PONT", "PATROUILLE", "NORD",
                                                 "SUD"};

}  // namespace

// Lays out a DOS MZ header with its relocation table, then code, then texts in the last eighth.
// `size` must be well above the header, which can take up to 1056 bytes.
Bytes make_program(uint64_t seed, std::string_view label, uint32_t size) {
    Prng prng = prng_for(seed, label);
    Bytes out;
    out.reserve(size);
    const uint32_t relocations = 64 + prng_below(prng, 192);
    // Rounded up to whole 16-byte paragraphs, the unit of the header's size field: 64 relocations
    // need 284 bytes and get 288.
    const uint32_t header_bytes = (28 + 4 * relocations + 15) / 16 * 16;
    put_text(out, "MZ");
    // Bytes used in the last 512-byte page, then the number of pages. A size of 47616 gives 0 and
    // 93, where 0 means that the last page is full.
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
    // The signature and the 13 words written here make 28 bytes, so the table follows directly.
    put_le16(out, 28);      // relocation table offset
    put_le16(out, 0);       // overlay
    uint32_t at = 0;
    for (uint32_t i = 0; i < relocations; ++i) {
        // Moves on by at least 2, so the places are in rising order and no word is listed twice.
        at += 2 + skewed_below(prng, 600);
        put_le16(out, at & 0xFFFF);
        // The segment half of the address: 0x12345 is written as offset 0x2345 and segment 0x1000,
        // and 0x1000 * 16 + 0x2345 gives it back.
        put_le16(out, at >> 16 << 12);
    }
    out.resize(header_bytes, 0);
    append_code(out, prng, size - size / 8);
    append_texts(out, prng, size);
    out.resize(size);
    return out;
}

Bank make_sprite_bank(uint64_t seed, std::string_view label, uint32_t data_size) {
    Prng prng = prng_for(seed, label);
    Bank bank;
    // A sprite takes at most 48 rows of 50 bytes, so the spare 4096 holds the one that crosses
    // data_size.
    bank.data.reserve(data_size + 4096);
    while (bank.data.size() < data_size) {
        const uint32_t width = 8 + 4 * prng_below(prng, 11);
        const uint32_t height = 8 + 4 * prng_below(prng, 11);
        // The offset must be taken before the sprite is appended. An index record has 6 bytes:
        // offset, width and height.
        put_le32(bank.index, static_cast<uint32_t>(bank.data.size()));
        bank.index.push_back(static_cast<uint8_t>(width));
        bank.index.push_back(static_cast<uint8_t>(height));
        append_sprite(bank.data, prng, width, height);
    }
    return bank;
}

Bank make_sound_bank(uint64_t seed, std::string_view label, uint32_t data_size) {
    Prng prng = prng_for(seed, label);
    Bank bank;
    bank.data.reserve(data_size);
    while (bank.data.size() < data_size) {
        const uint32_t left = data_size - static_cast<uint32_t>(bank.data.size());
        // The last sound is shortened to what is left, so the data ends exactly at data_size.
        const uint32_t length = std::min(left, 2000 + prng_below(prng, 30000));
        put_le32(bank.index, static_cast<uint32_t>(bank.data.size()));
        put_le32(bank.index, length);
        // Closes a 10-byte index record of offset, length and sample rate.
        put_le16(bank.index, prng_below(prng, 2) != 0 ? 11025 : 22050);
        append_sample(bank.data, prng, length);
    }
    return bank;
}

Bytes make_level(uint64_t seed, std::string_view label, uint32_t size) {
    Prng prng = prng_for(seed, label);
    Bytes out;
    out.reserve(size);
    const uint32_t width = 64 + 16 * prng_below(prng, 5);
    // Gives the terrain about a third of the file, at two bytes a tile: 12288 bytes at width 64
    // make 4096 / 128 = 32 rows. The result is kept between 16 and 256.
    const uint32_t height = std::max<uint32_t>(16, std::min<uint32_t>(256, size / 3 / (2 * width)));
    put_text(out, "KLVL");
    put_le16(out, 2);
    put_le16(out, width);
    put_le16(out, height);
    // Terrain: each row follows the one above, with runs of the same tile.
    std::vector<uint32_t> above(width, 1);
    for (uint32_t y = 0; y < height && out.size() + 2 * width < size; ++y) {
        uint32_t tile = above[0];
        for (uint32_t x = 0; x < width; ++x) {
            // `above` is updated in place: entries left of x already hold this row, while x still
            // holds the row above. One time in 8 the run returns to that tile, and one time in 24
            // a new tile from 1 to 40 starts.
            if (prng_below(prng, 8) == 0) tile = above[x];
            if (prng_below(prng, 24) == 0) tile = 1 + prng_below(prng, 40);
            above[x] = tile;
            put_le16(out, tile);
        }
    }
    // Objects: type, position, heading and flags.
    while (out.size() < size) {
        out.push_back(static_cast<uint8_t>(1 + skewed_below(prng, 30)));
        out.push_back(0);
        // Positions count 16 steps to a tile, so at the greatest width of 128 they stay below
        // 2048.
        put_le16(out, prng_below(prng, width * 16));
        put_le16(out, prng_below(prng, height * 16));
        out.push_back(static_cast<uint8_t>(prng_below(prng, 8) * 32));
        out.push_back(static_cast<uint8_t>(skewed_below(prng, 4)));
    }
    // Objects take 8 bytes each, so the last one may be cut short.
    out.resize(size);
    return out;
}

Bytes make_mission(uint64_t seed, std::string_view label, uint32_t size, bool french) {
    Prng prng = prng_for(seed, label);
    const std::string_view* words = french ? MISSION_WORDS_FR : MISSION_WORDS_EN;
    const size_t word_count = french ? std::size(MISSION_WORDS_FR) : std::size(MISSION_WORDS_EN);
    Bytes out;
    // A line holds at most 127 characters, so the one that passes `size` still fits the reserve.
    out.reserve(size + 128);
    char line[128];
    // A string_view need not end in a zero, so its length is passed as the precision.
    std::snprintf(line, sizeof line, "; MISSION %.*s\r\n",
                  static_cast<int>(label.size()), label.data());
    put_text(out, line);
    uint32_t step = 0;
    while (out.size() < size) {
        const std::string_view a = words[prng_below(prng, static_cast<uint32_t>(word_count))];
        const std::string_view b = words[prng_below(prng, static_cast<uint32_t>(word_count))];
        // Words and coordinates are drawn before the kind of line is chosen, even when that line
        // leaves some out, so each step makes the same five requests.
        const uint32_t x = prng_below(prng, 128), y = prng_below(prng, 128);
        switch (prng_below(prng, 4)) {
            case 0:
                std::snprintf(line, sizeof line, french ? "UNITE %.*s %u EN %u %u CAP %u\r\n"
                                                        : "UNIT %.*s %u AT %u %u HEADING %u\r\n",
                              static_cast<int>(a.size()), a.data(), step, x, y, 45 * (x % 8));
                break;
            case 1:
                std::snprintf(line, sizeof line,
                              french ? "DECLENCHEUR %u QUAND %.*s ATTEINT %.*s\r\n"
                                     : "TRIGGER %u WHEN %.*s REACHES %.*s\r\n",
                              step, static_cast<int>(a.size()), a.data(),
                              static_cast<int>(b.size()), b.data());
                break;
            case 2:
                std::snprintf(line, sizeof line, french ? "OBJECTIF %.*s %.*s\r\n"
                                                        : "OBJECTIVE %.*s %.*s\r\n",
                              static_cast<int>(a.size()), a.data(), static_cast<int>(b.size()),
                              b.data());
                break;
            default:
                std::snprintf(line, sizeof line, french ? "ATTENDRE %u\r\n" : "WAIT %u\r\n",
                              10 * (x % 30));
                break;
        }
        put_text(out, line);
        // Counts lines of all kinds, so trigger and unit numbers are unique but have gaps.
        ++step;
    }
    out.resize(size);
    return out;
}

Bytes make_option_table(uint64_t seed, std::string_view label, uint32_t size) {
    Prng prng = prng_for(seed, label);
    Bytes out;
    out.reserve(size + 32);
    uint32_t record = 0;
    while (out.size() < size) {
        // 32-byte records: a 16-byte name, then eight small 16-bit settings.
        char name[17];
        // Four digits at most, so the name has 11 characters and always fits its 16-byte field.
        std::snprintf(name, sizeof name, "OPTION %04u", record % 10000u);
        const size_t start = out.size();
        put_text(out, name);
        // Pads from the record's own start, so the settings begin at byte 16 whatever the name's
        // length.
        out.resize(start + 16, 0);
        // The bounds widen from 41 for the first setting to 321 for the eighth.
        for (int i = 0; i < 8; ++i) put_le16(out, skewed_below(prng, 1 + 40 * (static_cast<uint32_t>(i) + 1)));
        ++record;
    }
    out.resize(size);
    return out;
}
