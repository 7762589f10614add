// SPDX-License-Identifier: GPL-2.0-or-later
// Reads a fuzz target's own settings from the front of its input.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

struct FuzzInput {
    const uint8_t* data;
    size_t size;

    // Little-endian, zero past the end; the bytes are consumed.
    uint32_t take_u32() {
        uint32_t value = 0;
        for (int i = 0; i < 4 && size > 0; ++i, ++data, --size) value |= uint32_t{*data} << (8 * i);
        return value;
    }
    uint8_t take_u8() {
        if (size == 0) return 0;
        --size;
        return *data++;
    }
    // Up to the next byte `stop` (consumed), or the rest.
    std::string take_until(char stop) {
        const void* at = size > 0 ? std::memchr(data, stop, size) : nullptr;
        const size_t length = at ? size_t(static_cast<const uint8_t*>(at) - data) : size;
        std::string part(reinterpret_cast<const char*>(data), length);
        const size_t used = at ? length + 1 : length;
        data += used;
        size -= used;
        return part;
    }
};
