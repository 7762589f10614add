// SPDX-License-Identifier: GPL-2.0-or-later
// The input-script parser on any text. A parsed script is then asked what
// the session asks of it; its commands are not run, since snap and dump
// would write files named by the input.
#include <cstdlib>
#include <string>
#include <string_view>

#include "state/installer_state.h"
#include "fuzz/host_interfaces.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    const bool parsed = script_parse(text, "/nonexistent-base", error);
    if (parsed != error.empty()) std::abort();
    if (!parsed && error.rfind("line ", 0) != 0) std::abort();
    for (uint8_t state = 0; state < 16; ++state) script_stalled_in(state);
    const uint32_t line = script_exhaustion_line();
    uint32_t lines = 1;
    for (char c : text) lines += c == '\n';
    if (line > lines + 1) std::abort();
    script_reset();
    return 0;
}
