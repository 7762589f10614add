// SPDX-License-Identifier: GPL-2.0-or-later
// The commands of a chunk where they are far from every edge: far enough
// from the ends of the packed data that every fetch may take 8 bytes, from
// the end of the output that copies may write whole words past their end,
// and, in place, from the packed bytes still unread.
#pragma once
#include <cstdint>

#include "rnc/rnc_bit_reader.h"
#include "rnc/rnc_code_table.h"
#include "rnc/rnc_frontier.h"

struct RncOutput {
    uint8_t* data;
    uint32_t size;  // the unpacked size
    uint32_t produced;
};

// Runs commands while each is far from the edges, all codes in it are
// found by the lookups and it is not the chunk's last (a literal run with
// no match behind it). Stops at the start of the first command it leaves
// to the exact way, with `commands` counting it and those behind it.
// `overlapping`: the packed data lie in the output's buffer.
void run_fast_rnc_commands(RncBitReader& reader, RncOutput& output, const RncCodes& codes, uint16_t& commands,
                           RncFrontier& frontier, bool overlapping);

// For tests: true runs the loops written for any processor, as on one that
// lacks BMI2; false, the default, the fastest this processor can run.
void use_plain_rnc_loops(bool plain);
