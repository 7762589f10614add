// SPDX-License-Identifier: GPL-2.0-or-later
#include "tools/mkdemo/original_game.h"

#include <cstdio>

#include "tools/mkdemo/prng.h"

namespace {

// Builds the list of files in memory, each entry pairing a path with generated content that is
// moved into it. Contents depend only on the seed and a label naming the file, so a seed gives the
// same list each time.
void add(std::vector<DemoFile>& files, const std::string& name, Bytes content) {
    files.push_back({name, name, std::move(content), false});
}

}  // namespace

std::vector<DemoFile> original_game_files(uint64_t seed) {
    std::vector<DemoFile> files;
    // Labels differ from the data disk's, so every original differs from its replacement.
    add(files, "RECONFIG.EXE", make_program(seed, "original RECONFIG.EXE", 45056));
    add(files, "MAIN.EXE", make_program(seed, "original MAIN.EXE", 530432));
    // Data and index must come from the same bank to belong together.
    const Bank sprites = make_sprite_bank(seed, "original HSPR-0-D", 1228800);
    add(files, "DATA/HSPR-0-D.DAT", sprites.data);
    add(files, "DATA/HSPR-0-D.TAB", sprites.index);
    add(files, "DATA/SOUND-D.DAT", make_sound_bank(seed, "original SOUND-D", 430080).data);
    add(files, "DATA/GAME39.DAT", make_level(seed, "original GAME39.DAT", 65536));
    add(files, "DATA/GAME08.DAT", {});  // an original of 0 bytes
    // The map sizes have a generator of their own, drawn once per map in order: from 8192 to 8192
    // + 512 * 47 = 32256 bytes.
    Prng sizes = prng_for(seed, "original map sizes");
    for (int map = 1; map <= ORIGINAL_MAP_COUNT; ++map) {
        char name[32];
        std::snprintf(name, sizeof name, "DATA/MAP%02d.DAT", map);
        add(files, name, make_level(seed, std::string("original ") + name, 8192 + 512 * prng_below(sizes, 48)));
    }
    return files;
}
