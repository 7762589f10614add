// SPDX-License-Identifier: GPL-2.0-or-later
// The packer on any bytes: the data either pack and unpack to themselves, in
// a separate buffer and in the tightest buffer that in-place unpacking may
// ask for, or are refused.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <span>
#include <vector>

#include "rnc/rnc.h"
#include "rnc/rnc_pack.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> input(data, size);
    std::vector<uint8_t> packed;
    if (pack_rnc(input, packed) != 0) return 0;

    RncHeader header{};
    if (!read_rnc_header(packed.data(), uint32_t(packed.size()), &header)) std::abort();
    if (header.unpacked_size != size || RNC_HEADER_SIZE + header.packed_size != packed.size()) std::abort();

    std::vector<uint8_t> apart(size);
    const uint32_t a = unpack_rnc(packed.data(), uint32_t(packed.size()), apart.data(), uint32_t(size));
    if (a != size || !std::equal(apart.begin(), apart.end(), data)) std::abort();

    const size_t room = std::max<size_t>(packed.size(), size + header.leeway);
    std::vector<uint8_t> buffer(room);
    std::memcpy(buffer.data(), packed.data(), packed.size());
    const uint32_t b = unpack_rnc(buffer.data(), uint32_t(packed.size()), buffer.data(), uint32_t(room));
    if (b != size || !std::equal(data, data + size, buffer.begin())) std::abort();
    return 0;
}
