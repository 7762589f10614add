// SPDX-License-Identifier: GPL-2.0-or-later
#include "rnc/rnc_huffman.h"

#include <algorithm>

namespace {

// Turns symbol counts into Huffman code lengths, and lengths into codes. Leaves and joins share
// one flat array linked by parent indices, where -1 marks a root. Only the lengths leave the first
// step, so the second numbers the codes afresh from them alone.
struct Node {
    uint64_t weight;
    int32_t parent;
};

}  // namespace

RncLengths rnc_code_lengths(const RncFrequencies& frequencies) {
    RncLengths lengths{};
    // Sixteen leaves and at most fifteen joins make 31 nodes.
    std::array<Node, 31> nodes{};
    std::array<int32_t, 16> leaf{};
    int32_t count = 0;
    for (uint32_t s = 0; s < 16; ++s) {
        if (frequencies[s] == 0) continue;
        leaf[s] = count;
        nodes[count++] = Node{frequencies[s], -1};
    }
    // A lone leaf is its own root with depth 0, which would read as unused, so it gets length 1
    // here.
    if (count == 1) {
        for (uint32_t s = 0; s < 16; ++s) lengths[s] = frequencies[s] != 0;
        return lengths;
    }
    // Repeatedly join the two lightest roots; at most 15 joins.
    int32_t roots = count;
    int32_t total = count;
    while (roots > 1) {
        int32_t a = -1;
        int32_t b = -1;
        for (int32_t i = 0; i < total; ++i) {
            if (nodes[i].parent != -1) continue;
            if (a == -1 || nodes[i].weight < nodes[a].weight) {
                b = a;
                a = i;
            } else if (b == -1 || nodes[i].weight < nodes[b].weight) {
                b = i;
            }
        }
        nodes[total] = Node{nodes[a].weight + nodes[b].weight, -1};
        nodes[a].parent = nodes[b].parent = total++;
        --roots;
    }
    for (uint32_t s = 0; s < 16; ++s) {
        if (frequencies[s] == 0) continue;
        uint8_t depth = 0;
        for (int32_t n = leaf[s]; nodes[n].parent != -1; n = nodes[n].parent) ++depth;
        lengths[s] = depth;
    }
    return lengths;
}

std::array<uint16_t, 16> rnc_stream_codes(const RncLengths& lengths) {
    std::array<uint16_t, 16> codes{};
    // Codes are counted left-aligned in 16 bits. Lengths 1, 2, 2 start at 0, 0x8000 and 0xC000,
    // giving 0, 10 and 11, stored reversed as 0, 1 and 3.
    uint32_t code_value = 0;
    uint32_t step = 0x8000;
    for (uint32_t length = 1; length <= 16; ++length, step >>= 1) {
        for (uint32_t s = 0; s < 16; ++s) {
            if (lengths[s] != length) continue;
            uint32_t top = (code_value & 0xFFFF) >> (16 - length);
            uint16_t reversed = 0;
            for (uint32_t i = 0; i < length; ++i) reversed |= ((top >> i) & 1) << (length - 1 - i);
            codes[s] = reversed;
            code_value += step;
        }
    }
    return codes;
}
