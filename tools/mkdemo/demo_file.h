// SPDX-License-Identifier: GPL-2.0-or-later
// One file of the demo world, with the content it must hold once unpacked.
#pragma once
#include <string>

#include "tools/mkdemo/game_content.h"

struct DemoFile {
    std::string name;       // as the installer asks for it, e.g. "MMULTI.DAT" or "DATA/MAP01.DAT"
    std::string disk_name;  // as stored on the host (some in lower case)
    Bytes content;          // unpacked
    bool packed;            // stored RNC-packed
};

constexpr uint64_t DEMO_SEED = 0x4B45535452415630u;
