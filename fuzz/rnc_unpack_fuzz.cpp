// SPDX-License-Identifier: GPL-2.0-or-later
// The unpacker on any bytes, into a separate buffer and in place, with the
// room and the bytes present taken from the input, against the plain
// unpacker it replaced: the same result and the same bytes in every buffer.
// Buffers are exactly as large as the call is told, so a read or write
// beyond them is caught. Either kind of loop runs, as the input picks.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "rnc/rnc.h"
#include "rnc/rnc_fast_commands.h"
#include "rnc/rnc_test_oracle.h"

namespace {

// Room enough for the title picture and its slack; larger rooms take the same paths.
constexpr uint32_t ROOM_LIMIT = 1u << 17;

using Unpacker = uint32_t (*)(const uint8_t*, uint32_t, uint8_t*, uint32_t);

// Each buffer is made anew for each unpacker, at the same size: where the
// buffers lie decides nothing but whether the data move, and that both
// decide alike.
uint32_t unpack_apart(Unpacker unpack, const uint8_t* file, uint32_t present, uint32_t capacity,
                      std::vector<uint8_t>& out) {
    std::vector<uint8_t> source(file, file + present);
    out.assign(capacity, 0);
    uint32_t result = unpack(source.data(), present, out.data(), capacity);
    if (present > 0 && std::memcmp(source.data(), file, present) != 0) std::abort();  // the source stays
    return result;
}

uint32_t unpack_in_place(Unpacker unpack, const uint8_t* file, uint32_t present, uint32_t capacity,
                         std::vector<uint8_t>& out) {
    out.assign(capacity, 0);
    if (present > 0) std::memcpy(out.data(), file, present);
    return unpack(out.data(), present, out.data(), capacity);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in{data, size};
    const uint32_t room = in.take_u32() % (ROOM_LIMIT + 1);
    const uint32_t wanted = in.take_u32();
    const uint32_t available = uint32_t(std::min<size_t>(in.size, ROOM_LIMIT));
    // The top bit of the bytes wanted picks the loops written for any
    // processor; the others, how many bytes are present.
    const uint32_t present = std::min(wanted & 0x7FFFFFFFu, available);
    use_plain_rnc_loops(wanted >> 31 != 0);

    std::vector<uint8_t> apart, in_place, expected;
    const uint32_t a = unpack_apart(unpack_rnc, in.data, present, room, apart);
    if (unpack_apart(plain::unpack_rnc, in.data, present, room, expected) != a || expected != apart) {
        std::abort();
    }
    // In place the buffer holds the bytes present at its start.
    const uint32_t b = unpack_in_place(unpack_rnc, in.data, present, std::max(room, present), in_place);
    if (unpack_in_place(plain::unpack_rnc, in.data, present, std::max(room, present), expected) != b ||
        expected != in_place) {
        std::abort();
    }

    // A result is never more than the room given; data without the signature
    // are "not packed" either way. (Where a header lies about its leeway, the
    // two ways may disagree on the bytes: only memory safety is asked there.)
    if (a != RNC_FAILED && a > room) std::abort();
    if (b != RNC_FAILED && b > std::max(room, present)) std::abort();
    const bool signed_packed = present >= 4 && std::memcmp(in.data, "RNC\x01", 4) == 0;
    if (!signed_packed && (a != 0 || b != 0)) std::abort();
    return 0;
}
