// SPDX-License-Identifier: GPL-2.0-or-later
#include "tools/mkdemo/game_content.h"

#include <algorithm>

#include "tools/mkdemo/content_bytes.h"

namespace {

// One sprite: a rounded body shaded top to bottom, as rows of skips and runs.
void append_sprite(Bytes& out, Prng& prng, uint32_t width, uint32_t height) {
    // Bases run from 32 to 176 in steps of 16. Shade adds at most 11 and the dither 1, so a
    // sprite's body stays within its own 16 entries.
    const uint32_t base = 32 + 16 * prng_below(prng, 10);
    for (uint32_t y = 0; y < height; ++y) {
        const int32_t from_middle = static_cast<int32_t>(2 * y) - static_cast<int32_t>(height);
        // The inset grows with the square of the distance from the middle row: at width 48 the top
        // row gets 48 / 4 / 2 = 6, leaving a run of 36.
        const uint32_t inset = static_cast<uint32_t>(from_middle * from_middle * static_cast<int32_t>(width) /
                                                     static_cast<int32_t>(4 * height * height) / 2);
        const uint32_t run = width > 2 * inset ? width - 2 * inset : 1;
        // A skip is stored negated, 6 as 250, while runs stay at 48 or less, so the sign tells
        // them apart. No skip is written for 0, since that byte closes the row.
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
        // Falls from 120 at the start to 11 at the end of a sound of 110 samples or more.
        const int32_t envelope = static_cast<int32_t>(120 - i * 110 / length);
        int32_t wave = 0;
        // The chirp's period grows by one every 64 samples, up to 120, which lowers its pitch.
        if (kind == 2 && i % 64 == 63 && period < 120) ++period;
        if (kind == 1) {
            wave = static_cast<int32_t>(prng_below(prng, 65)) - 32;
        } else {
            phase = (phase + 1) % period;
            const int32_t half = static_cast<int32_t>(period / 2);
            const int32_t at = static_cast<int32_t>(phase);
            // Period 8 gives -32, -16, 0, 16, 32, 16, 0, -16. An odd period rounds half down, and
            // its last step still lands on -32, not below.
            wave = (at < half ? at * 64 / half : (2 * half - at) * 64 / half) - 32;
        }
        const int32_t value = 128 + wave * envelope / 64 + static_cast<int32_t>(prng_below(prng, 3)) - 1;
        out.push_back(static_cast<uint8_t>(std::clamp(value, 0, 255)));
    }
}

}  // namespace

Bank make_sprite_bank(uint64_t seed, std::string_view label, uint32_t data_size) {
    Prng prng = prng_for(seed, label);
    Bank bank;
    // The size is a minimum, as the last sprite is always finished. The largest takes 48 rows of
    // 50 bytes, 2400, so the reserve covers the overshoot.
    bank.data.reserve(data_size + 4096);
    while (bank.data.size() < data_size) {
        const uint32_t width = 8 + 4 * prng_below(prng, 11);
        const uint32_t height = 8 + 4 * prng_below(prng, 11);
        // The offset has to be taken before append_sprite lengthens the data.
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
        // Cutting the last sound to what is left makes the data exactly data_size bytes, one per
        // sample.
        const uint32_t length = std::min(left, 2000 + prng_below(prng, 30000));
        put_le32(bank.index, static_cast<uint32_t>(bank.data.size()));
        put_le32(bank.index, length);
        // This draw comes before the waveform's; changing the order would change the bytes a given
        // seed produces.
        put_le16(bank.index, prng_below(prng, 2) != 0 ? 11025 : 22050);
        append_sample(bank.data, prng, length);
    }
    return bank;
}
