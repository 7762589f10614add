// SPDX-License-Identifier: GPL-2.0-or-later
#include "resources/rnc_fast_commands.h"

#include <bit>
#include <cstring>

#include "resources/rnc_copy.h"

namespace {

// Bytes of packed data a command may fetch past where it starts, and of
// output it may touch past its end (the frontier's two blocks).
constexpr uint32_t INPUT_MARGIN = 20;
constexpr uint32_t OUTPUT_MARGIN = 32;

[[gnu::always_inline]] inline uint64_t load_word64(const uint8_t* p) {
    uint64_t w;
    std::memcpy(&w, p, sizeof w);
    if constexpr (std::endian::native == std::endian::big) w = __builtin_bswap64(w);
    return w;
}

// The plain reader's bits in a local window of up to 63 bits, at least 48
// after each refill. Bits above `avail` are not cleared: they are the
// stream's next bits fetched early, so that a later fetch ORs the same
// values over them. That holds while nothing writes over packed data from
// the plain reader's position on, which is why, in place, the output stays
// behind that position.
struct Window {
    uint64_t bits;
    uint32_t avail;
    uint32_t next;
};

[[gnu::always_inline]] inline void refill(Window& w, const uint8_t* input) {
    w.bits |= load_word64(input + w.next) << (w.avail & 63);
    w.next += 6 - (w.avail >> 3 & 6);
    w.avail |= 48;
}

[[gnu::always_inline]] inline uint32_t take(Window& w, uint32_t entry) {
    uint32_t value = rnc_entry_value(entry, w.bits);
    w.bits >>= entry & 63;
    w.avail -= entry & 0xFF;
    return value;
}

// The offset of the word the plain reader loaded last: the bits on hand,
// less whole words fetched ahead.
[[gnu::always_inline]] inline uint32_t plain_position(const Window& w) { return w.next - 2 * (w.avail >> 4); }

// Every check of a command comes before its first write, so that a
// command that cannot run here leaves nothing behind: the exact way runs it
// again from its start.
template <bool Overlapping>
void run(RncBitReader& reader, RncOutput& output, const RncCodes& codes, uint16_t& commands,
         RncFrontier& frontier) {
    if (reader.exact || reader.size < INPUT_MARGIN) return;
    // Locals, all of them: the output's byte stores could alias anything
    // read through a reference.
    const uint8_t* const input = reader.input;
    const uint32_t input_limit = reader.size - INPUT_MARGIN;
    uint8_t* const out = output.data;
    const uint64_t out_size = output.size;
    const uint32_t* const literal_runs = codes.literal_runs.lookup.data();
    const uint32_t* const distances = codes.distances.lookup.data();
    const uint32_t* const lengths = codes.lengths.lookup.data();
    constexpr uint32_t MASK = RNC_LOOKUP_SIZE - 1;

    Window w{reader.bits, reader.avail, reader.next};
    uint32_t produced = output.produced;
    uint32_t left = commands == 0 ? 65536 : commands;
    RncFrontier f = frontier;
    const uint32_t first_produced = produced;
    while (w.next <= input_limit && left > 1) {
        Window start = w;
        refill(w, input);
        // Runs short enough for their extra bits to fit the lookup: the
        // run's length is on the way to the next bits, so it comes in one
        // step.
        uint32_t entry = literal_runs[w.bits & MASK];
        uint32_t run = entry >> 16;
        w.bits >>= entry & 63;
        w.avail -= entry & 0xFF;
        uint32_t position = plain_position(w);
        if ((entry & (RNC_SLOW | RNC_EXTRA)) || uint64_t{position} + run > input_limit) [[unlikely]] {
            w = start;
            break;
        }
        // The literal bytes stand where the plain reader loaded its last
        // word; that word held no bits, and the bits go on behind the
        // bytes. Worked out, fetch included, before it is known whether
        // there are bytes at all.
        Window behind{w.bits & ((uint64_t{1} << (w.avail & 15)) - 1), w.avail & 15, position + run};
        refill(behind, input);
        if (run != 0) w = behind;
        refill(w, input);
        uint32_t distance_entry = distances[w.bits & MASK];
        uint32_t distance = take(w, distance_entry) + 1;
        uint32_t length_entry = lengths[w.bits & MASK];
        uint32_t length = take(w, length_entry) + 2;

        uint64_t at = uint64_t{produced} + run;
        uint64_t limit = out_size;
        if constexpr (Overlapping) {
            // Packed bytes from the plain reader's position on are still to
            // be read.
            uintptr_t unread = reinterpret_cast<uintptr_t>(input) + plain_position(w);
            uintptr_t base = reinterpret_cast<uintptr_t>(out);
            if (unread < base + limit) limit = unread > base ? unread - base : 0;
        }
        if (((distance_entry | length_entry) & RNC_SLOW) || distance > at || at + length + OUTPUT_MARGIN > limit)
            [[unlikely]] {
            w = start;
            break;
        }
        uint32_t match_at = static_cast<uint32_t>(at);
        save_rnc_frontier(f, out, match_at + length);
        rnc_copy_literals_over(out + produced, input + position, run);
        rnc_copy_match_over(out + match_at, distance, length);
        produced = match_at + length;
        --left;
    }
    // The exact way wants a clean window of at least 16 bits.
    reader.bits = w.bits & ((uint64_t{1} << w.avail) - 1);
    reader.avail = w.avail;
    reader.next = w.next;
    if (reader.avail < 16) rnc_fill(reader);
    output.produced = produced;
    commands = static_cast<uint16_t>(left);
    if (produced != first_produced) frontier = f;
}

}  // namespace

void run_fast_rnc_commands(RncBitReader& reader, RncOutput& output, const RncCodes& codes, uint16_t& commands,
                           RncFrontier& frontier, bool overlapping) {
    if (overlapping) {
        run<true>(reader, output, codes, commands, frontier);
    } else {
        run<false>(reader, output, codes, commands, frontier);
    }
}
