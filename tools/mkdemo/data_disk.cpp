// SPDX-License-Identifier: GPL-2.0-or-later
#include "tools/mkdemo/data_disk.h"

#include <algorithm>
#include <cstring>

#include "tools/mkdemo/prng.h"

namespace {

// A few names stored in other cases, for the case-insensitive lookup.
struct DiskSpelling {
    // Matched whole and case-sensitively against the manifest name.
    const char* name;
    const char* on_disk;
};
constexpr DiskSpelling SPELLINGS[] = {
    {"MMULTI.DAT", "mmulti.dat"},   {"GAME17.DAT", "game17.dat"},     {"SOUND-D.TAB", "sound-d.tab"},
    {"MISS105.DAT", "miss105.dat"}, {"MULTIOPT.DAT", "MultiOpt.dat"},
};

// A linear search over the few exceptions; a name with no entry is stored under its own spelling.
std::string disk_spelling(const std::string& name) {
    for (const DiskSpelling& s : SPELLINGS) {
        if (name == s.name) return s.on_disk;
    }
    return name;
}

bool starts_with(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

bool ends_with(const std::string& text, const char* suffix) {
    const size_t n = std::strlen(suffix);
    // The length test comes first because text.size() - n would wrap around for a text shorter
    // than the suffix.
    return text.size() >= n && text.compare(text.size() - n, n, suffix) == 0;
}

struct BankSize {
    const char* stem;
    uint32_t data_size;
};
// Each size is a lower bound: a sprite bank stops at the first whole sprite that reaches it, while
// a sound bank ends exactly at its size.
constexpr BankSize SPRITE_BANKS[] = {{"HSPR-0-D", 1536000}, {"HSPR-1-D", 409600}, {"MSPR-0-D", 235520}};
constexpr uint32_t SOUND_BANK_SIZE = 471040;

struct FixedSize {
    const char* name;
    uint32_t size;
};
constexpr FixedSize TABLE_FILES[] = {
    {"MMULTI.DAT", 131072}, {"MMULTOUT.DAT", 65536}, {"MULTIOPT.DAT", 24576}, {"MULTIOUT.DAT", 40960}};

// The bank stem of a sprite or sound file ("HSPR-0-D"), or empty.
std::string bank_stem(const std::string& name) {
    if (!ends_with(name, ".DAT") && !ends_with(name, ".TAB")) return {};
    // Both endings are four characters long, so one cut serves them: "HSPR-0-D.TAB" gives
    // "HSPR-0-D". Other .DAT names get a stem too, which simply matches no bank.
    return name.substr(0, name.size() - 4);
}

Bytes bank_part(const Bank& bank, const std::string& name) {
    return ends_with(name, ".TAB") ? bank.index : bank.data;
}

Bytes content_for(uint64_t seed, const std::string& name) {
    const std::string stem = bank_stem(name);
    for (const BankSize& b : SPRITE_BANKS) {
        // Seeded with the stem, not the file name, so the .DAT and the .TAB are halves of the same
        // bank and the offsets in the index fit the data.
        if (stem == b.stem) return bank_part(make_sprite_bank(seed, b.stem, b.data_size), name);
    }
    if (stem == "SOUND-D") return bank_part(make_sound_bank(seed, "SOUND-D", SOUND_BANK_SIZE), name);
    for (const FixedSize& t : TABLE_FILES) {
        if (name == t.name) return make_option_table(seed, name, t.size);
    }
    if (name == "RECONFIG.EXE") return make_program(seed, name, 47616);
    if (name == "MAIN.EXE") return make_program(seed, name, 552448);
    // The size has a label of its own, so drawing it takes nothing from the stream that makes the
    // content.
    Prng sizes = prng_for(seed, "size of " + name);
    if (starts_with(name, "MISS")) {
        // Told apart by length alone: a three-digit number such as MISS105.DAT has 11 characters,
        // a two-digit one has 10.
        const bool french = name.size() == std::strlen("MISS105.DAT");
        return make_mission(seed, name, 4096 + 256 * prng_below(sizes, 64), french);
    }
    // GAMEnn and MAPnn: levels of many sizes, a few of them large.
    return make_level(seed, name, 12288 + 1024 * (prng_below(sizes, 40) + 4 * prng_below(sizes, 30)));
}

}  // namespace

std::string source_file_name(const InstallEntry& entry) {
    // Bounded by the field's size, so a path that fills the array without a closing zero is still
    // read correctly.
    std::string name(entry.source_path, strnlen(entry.source_path, sizeof entry.source_path));
    while (!name.empty() && name.back() == ' ') name.pop_back();
    const size_t slash = name.rfind('/');
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

std::vector<DemoFile> data_disk_files(uint64_t seed) {
    std::vector<DemoFile> files;
    for (const InstallEntry& entry : InstallManifest) {
        if (is_end_marker(entry) || is_directory_entry(entry)) continue;
        const std::string name = source_file_name(entry);
        // Several entries may share a source. The first one fixes its place in the list and its
        // packed flag.
        const bool known = std::any_of(files.begin(), files.end(),
                                       [&](const DemoFile& f) { return f.name == name; });
        if (known) continue;
        files.push_back({name, disk_spelling(name), content_for(seed, name), entry.packed == 1});
    }
    return files;
}
