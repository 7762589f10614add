// SPDX-License-Identifier: GPL-2.0-or-later
#include "rnc/rnc_fast_commands.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "rnc/rnc_copy.h"

namespace {

// Bytes of packed data a command may read past where it starts: its
// fetches and the literal copy's whole words.
constexpr uint32_t INPUT_MARGIN = 40;

[[gnu::always_inline]] inline uint64_t load_word64(const uint8_t* p) {
    uint64_t w;
    std::memcpy(&w, p, sizeof w);
    if constexpr (std::endian::native == std::endian::big) w = __builtin_bswap64(w);
    return w;
}

// The plain reader's bits in a local window of up to 63 bits, at least 48
// after each refill. Bits above the count are not cleared: they are the
// stream's next bits fetched early, so that a later fetch ORs the same
// values over them. That holds while nothing writes over packed data from
// the plain reader's position on, which is why, in place, the output stays
// behind that position. Pointers rather than offsets, here and for the
// output: the loop then needs no base address in a register but the codes'.
struct Window {
    uint64_t bits;
    // The count is the low byte: whole lookup entries are subtracted from
    // it, one instruction less each, and the bits above it mean nothing.
    uint32_t avail;
    const uint8_t* next;  // the next word to fetch
};

[[gnu::always_inline]] inline uint32_t count(const Window& w) { return w.avail & 0xFF; }

[[gnu::always_inline]] inline void refill(Window& w) {
    w.bits |= load_word64(w.next) << (w.avail & 63);
    w.next += 6 - (w.avail >> 3 & 6);
    w.avail |= 48;
}

[[gnu::always_inline]] inline uint32_t take(Window& w, uint32_t entry) {
    uint32_t value = rnc_entry_value(entry, w.bits);
    w.bits >>= entry & 63;
    w.avail -= entry;
    return value;
}

// The word the plain reader loaded last: the bits on hand, less whole words
// fetched ahead.
[[gnu::always_inline]] inline const uint8_t* plain_position(const Window& w) {
    return w.next - 2 * static_cast<size_t>(w.avail >> 4 & 3);
}

uintptr_t address(const uint8_t* p) { return reinterpret_cast<uintptr_t>(p); }

// The largest distance any code can give: symbol 15, 2^14 and 14 extra
// bits, plus one.
constexpr uint32_t LARGEST_DISTANCE = 1u << 15;

// Every check of a command comes before its first write, so that a
// command that cannot run here leaves nothing behind: the exact way runs it
// again from its start.
template <bool Overlapping>
[[gnu::always_inline]] inline void run(RncBitReader& reader, RncOutput& output, const RncCodes& codes,
                                       uint16_t& commands, RncFrontier& frontier) {
    if (reader.exact || reader.size < INPUT_MARGIN || address(output.data) < LARGEST_DISTANCE) return;
    // Locals, all of them: the output's byte stores could alias anything
    // read through a reference. The lookups stay behind `codes`, whose
    // arrays lie at fixed offsets from it.
    const uint8_t* const input = reader.input;
    const uintptr_t input_limit = address(input + reader.size - INPUT_MARGIN);
    uint8_t* const out = output.data;
    const uintptr_t out_end = address(out + output.size);
    constexpr uint32_t MASK = RNC_LOOKUP_SIZE - 1;

    Window w{reader.bits, reader.avail, input + reader.next};
    uint8_t* to = out + output.produced;
    uint8_t* const first_to = to;
    // How far a command may end and write nothing unsaved, nor past the
    // output's end.
    auto saved_limit_of = [&](uint32_t saved_to) {
        return address(out + std::min(saved_to, output.size)) - RNC_FRONTIER_REACH;
    };
    uintptr_t saved_limit = saved_limit_of(frontier.saved_to);
    // In place, how far a command may end and write nothing from the plain
    // reader's position on. That position only moves up, so one taken
    // earlier stands in for it until a command reaches that far.
    auto unread_limit_of = [](const Window& at) { return address(plain_position(at)) - RNC_FRONTIER_REACH; };
    // Both limits in one, so that one check asks all.
    auto limit_of = [&](const Window& at) {
        return Overlapping ? std::min(saved_limit, unread_limit_of(at)) : saved_limit;
    };
    uintptr_t limit = limit_of(w);
    uint32_t left = commands == 0 ? 65536 : commands;
    // Where the command starts, kept in memory: in registers it would
    // crowd out the window itself.
    Window start = w;
    // Set when blocks are to be saved before the command can run: that
    // call is made outside the loop, so that the loop's values need not
    // outlive it.
    uint32_t save_for = 0;
    for (;;) {
        while (address(w.next) <= input_limit && left > 1) {
            asm("" : : "m"(start));
            // The window holds the bits for the first lookup already (the loop
            // keeps as many at least), so the fetch runs beside it. Most commands
            // without literals find their distance in the same step as their
            // empty run; the others take the run first.
            uint32_t index = static_cast<uint32_t>(w.bits & MASK);
            refill(w);
            uint32_t distance_entry = codes.empty_run_distances[index];
            uint32_t run = 0;
            const uint8_t* literals = w.next;
            // Asked of the bits rather than of the lookup, so that the
            // answer, as good as random, is known a load sooner.
            bool empty_run = (index & codes.empty_run_mask) == codes.empty_run_code;
            if (!empty_run || (distance_entry & RNC_SLOW)) {
                // Runs short enough for their extra bits to fit the lookup: the
                // run's length is on the way to the next bits, so it comes in
                // one step.
                uint32_t entry = codes.literal_runs.lookup[index];
                run = entry >> 16;
                w.bits >>= entry & 63;
                w.avail -= entry;
                literals = plain_position(w);
                if ((entry & (RNC_SLOW | RNC_EXTRA)) || address(literals) + run > input_limit) [[unlikely]] {
                    break;
                }
                // The literal bytes stand where the plain reader loaded its last
                // word; that word held no bits, and the bits go on behind the
                // bytes. With no bytes, the bits go on in that word: the same
                // window, fetched anew.
                uint32_t left_over = w.avail & 15;
                w = Window{w.bits & ((uint64_t{1} << left_over) - 1), left_over, literals + run};
                refill(w);
                distance_entry = codes.distances.lookup[w.bits & MASK];
            }
            uint32_t distance = take(w, distance_entry) + 1;
            uint32_t length_entry = codes.lengths.lookup[w.bits & MASK];
            uint32_t length = take(w, length_entry) + 2;

            uint8_t* match = to + run;
            uint8_t* end = match + length;
            // The match has to start within the output; as the output lies
            // higher than any distance, the subtraction cannot wrap.
            bool refused = ((distance_entry | length_entry) & RNC_SLOW) ||
                           address(match) - distance < address(out);
            if (refused) [[unlikely]] {
                break;
            }
            const uint8_t* from = match - distance;
            // Past the limit lies what is not saved yet, the output's end,
            // or, in place, the packed data still unread, or a limit of
            // those that has fallen behind.
            if (address(end) > limit) [[unlikely]] {
                if (Overlapping && address(end) > unread_limit_of(w)) break;
                if (address(end) + RNC_FRONTIER_REACH > out_end) break;
                if (address(end) > saved_limit) {
                    save_for = static_cast<uint32_t>(end - out);
                    break;
                }
                limit = limit_of(w);
            }
            if (run != 0) rnc_copy_literals_over(to, literals, run);
            rnc_copy_match_over(match, from, distance, length);
            to = end;
            --left;
            if (count(w) < RNC_LOOKUP_BITS) [[unlikely]] {
                refill(w);
            }
            start = w;
        }
        w = start;
        if (save_for == 0) break;
        saved_limit = saved_limit_of(save_rnc_frontier(frontier, out, output.size, save_for));
        limit = limit_of(w);
        save_for = 0;
    }
    // The exact way wants a clean window of at least 16 bits.
    reader.avail = count(w);
    reader.bits = w.bits & ((uint64_t{1} << reader.avail) - 1);
    reader.next = static_cast<uint32_t>(w.next - input);
    if (reader.avail < 16) rnc_fill(reader);
    uint32_t produced = static_cast<uint32_t>(to - out);
    output.produced = produced;
    commands = static_cast<uint16_t>(left);
    if (to != first_to) frontier.written_to = produced + RNC_FRONTIER_REACH;
}

using Run = void (*)(RncBitReader&, RncOutput&, const RncCodes&, uint16_t&, RncFrontier&);

void run_separate(RncBitReader& r, RncOutput& o, const RncCodes& c, uint16_t& n, RncFrontier& f) {
    run<false>(r, o, c, n, f);
}
void run_in_place(RncBitReader& r, RncOutput& o, const RncCodes& c, uint16_t& n, RncFrontier& f) {
    run<true>(r, o, c, n, f);
}

#if defined(__x86_64__) || defined(__i386__)
// Shifts by a count in any register and masks without a constant: the loop
// is mostly shifts by lengths just looked up, and frees the count register.
[[gnu::target("bmi2")]] void run_separate_bmi2(RncBitReader& r, RncOutput& o, const RncCodes& c, uint16_t& n,
                                               RncFrontier& f) {
    run<false>(r, o, c, n, f);
}
[[gnu::target("bmi2")]] void run_in_place_bmi2(RncBitReader& r, RncOutput& o, const RncCodes& c, uint16_t& n,
                                               RncFrontier& f) {
    run<true>(r, o, c, n, f);
}
#endif

struct Runs {
    Run separate;
    Run in_place;
};

Runs choose_runs(bool plain) {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_cpu_init();
    if (!plain && __builtin_cpu_supports("bmi2")) return {run_separate_bmi2, run_in_place_bmi2};
#endif
    return {run_separate, run_in_place};
}

// Chosen on first use: no order of start-up matters.
Runs& chosen_runs() {
    static Runs runs = choose_runs(false);
    return runs;
}

}  // namespace

void run_fast_rnc_commands(RncBitReader& reader, RncOutput& output, const RncCodes& codes, uint16_t& commands,
                           RncFrontier& frontier, bool overlapping) {
    const Runs& runs = chosen_runs();
    (overlapping ? runs.in_place : runs.separate)(reader, output, codes, commands, frontier);
}

void use_plain_rnc_loops(bool plain) { chosen_runs() = choose_runs(plain); }
