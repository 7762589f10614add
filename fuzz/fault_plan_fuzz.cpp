// SPDX-License-Identifier: GPL-2.0-or-later
// The fault-plan parser on any text, then the plan asked about the paths and
// writes that follow the text's first NUL byte.
#include <cstdlib>
#include <string>

#include "fuzz/fuzz_input.h"
#include "fuzz/host_interfaces.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in{data, size};
    const std::string text = in.take_until('\0');
    std::string refused;
    const bool loaded = load_fault_plan(text.c_str(), &refused);
    if (!loaded && refused.empty()) std::abort();
    if (!loaded && refused.find('\n') != std::string::npos) std::abort();  // one stderr line
    while (in.size > 0) {
        const auto op = static_cast<FaultOp>(in.take_u8() % (FAULT_REMOVE + 1));
        const uint32_t count = in.take_u32();
        const std::string path = in.take_until('\0');
        planned_failure(op, path);
        uint64_t granted = 0;
        if (take_planned_space(path, count, &granted) && granted > count) std::abort();
        uint64_t free_bytes = 0;
        planned_free_space(path, &free_bytes);
    }
    load_fault_plan("", &refused);
    return 0;
}
