// SPDX-License-Identifier: GPL-2.0-or-later
#include "engine/manifest.h"

#include <cstring>

namespace {

// Builds the table of install entries at compile time and answers the questions a walk over it
// needs. Entries for both languages come first, then the English-only block from 46 with its
// marker at 69, then the French block from 70 with its marker at 93. A run steps an index upwards,
// passes it through entry_in_language at each step and stops at the first end marker. Positions
// therefore matter: an entry added before or inside a block also changes the index constants and
// the entry count in the header.
constexpr InstallEntry make_entry(const char* source, const char* dest, uint8_t packed) {
    // The marks of -1 keep an entry from matching the end marker, and the empty braces fill both
    // arrays with NULs.
    InstallEntry e{-1, -1, {}, {}, packed};
    // The terminator is not copied; the NUL fill supplies it, so a text may have at most 27
    // characters to stay NUL-ended. "datadisk/MMULTI.DAT  " has 21, which leaves 7 NULs.
    for (int i = 0; source[i] != '\0'; ++i) e.source_path[i] = source[i];
    for (int i = 0; dest[i] != '\0'; ++i) e.dest_dir[i] = dest[i];
    return e;
}
// The text "DIR" in dest_dir is what marks a directory; source_path then holds the destination
// name itself, not a file to read.
constexpr InstallEntry directory_entry(const char* name) { return make_entry(name, "DIR", 0); }
constexpr InstallEntry file_entry(const char* source, const char* dest, uint8_t packed) {
    return make_entry(source, dest, packed);
}
// Zero or empty in all four fields that is_end_marker tests; packed is not one of them.
constexpr InstallEntry END_MARKER{0, 0, {}, {}, 0};

}  // namespace

// The numbers at the right are the indices the language jump relies on. The blanks at the end of
// some paths are stored data, so keep them when editing. MULTIOPT.DAT and MULTIOUT.DAT stand in
// both language blocks because a run walks only one of them. Either run handles 69 entries: the 46
// shared ones and 23 of its own block.
constexpr InstallEntry InstallManifest[MANIFEST_ENTRY_COUNT] = {
    directory_entry("SAVE2"),                        // 0
    directory_entry("BACK_KES"),                     // 1
    file_entry("datadisk/RECONFIG.EXE", "", 0),      // 2
    file_entry("datadisk/MAIN.EXE", "", 1),          // 3
    file_entry("datadisk/MMULTI.DAT  ", "DATA", 1),  // 4
    file_entry("datadisk/MMULTOUT.DAT", "DATA", 1),  // 5
    file_entry("datadisk/HSPR-0-D.TAB", "DATA", 0),  // 6
    file_entry("datadisk/HSPR-0-D.DAT", "DATA", 0),  // 7
    file_entry("datadisk/HSPR-1-D.TAB", "DATA", 0),  // 8
    file_entry("datadisk/HSPR-1-D.DAT", "DATA", 0),  // 9
    file_entry("datadisk/MSPR-0-D.DAT", "DATA", 0),  // 10
    file_entry("datadisk/MSPR-0-D.TAB", "DATA", 0),  // 11
    file_entry("datadisk/SOUND-D.DAT ", "DATA", 0),  // 12
    file_entry("datadisk/SOUND-D.TAB ", "DATA", 0),  // 13
    file_entry("datadisk/GAME39.DAT ", "DATA", 0),   // 14
    file_entry("datadisk/GAME17.DAT ", "DATA", 0),   // 15
    file_entry("datadisk/GAME08.DAT ", "DATA", 0),   // 16
    file_entry("datadisk/MAP08.DAT ", "DATA", 0),    // 17
    file_entry("datadisk/GAME16.DAT ", "DATA", 0),   // 18
    file_entry("datadisk/GAME32.DAT ", "DATA", 0),   // 19
    file_entry("datadisk/GAME26.DAT ", "DATA", 0),   // 20
    file_entry("datadisk/GAME42.DAT ", "DATA", 0),   // 21
    file_entry("datadisk/GAME05.DAT ", "DATA", 0),   // 22
    file_entry("datadisk/GAME29.DAT ", "DATA", 0),   // 23
    file_entry("datadisk/GAME30.DAT ", "DATA", 0),   // 24
    file_entry("datadisk/GAME47.DAT ", "DATA", 0),   // 25
    file_entry("datadisk/GAME23.DAT ", "DATA", 0),   // 26
    file_entry("datadisk/GAME34.DAT ", "DATA", 0),   // 27
    file_entry("datadisk/GAME24.DAT ", "DATA", 0),   // 28
    file_entry("datadisk/GAME21.DAT", "DATA", 0),    // 29
    file_entry("datadisk/GAME37.DAT", "DATA", 0),    // 30
    file_entry("datadisk/GAME44.DAT", "DATA", 0),    // 31
    file_entry("datadisk/GAME14.DAT", "DATA", 0),    // 32
    file_entry("datadisk/GAME36.DAT", "DATA", 0),    // 33
    file_entry("datadisk/GAME46.DAT", "DATA", 0),    // 34
    file_entry("datadisk/GAME49.DAT", "DATA", 0),    // 35
    file_entry("datadisk/GAME90.DAT ", "DATA", 0),   // 36
    file_entry("datadisk/GAME91.DAT ", "DATA", 0),   // 37
    file_entry("datadisk/GAME92.DAT ", "DATA", 0),   // 38
    file_entry("datadisk/GAME93.DAT ", "DATA", 0),   // 39
    file_entry("datadisk/GAME94.DAT ", "DATA", 0),   // 40
    file_entry("datadisk/GAME95.DAT ", "DATA", 0),   // 41
    file_entry("datadisk/GAME96.DAT ", "DATA", 0),   // 42
    file_entry("datadisk/GAME97.DAT ", "DATA", 0),   // 43
    file_entry("datadisk/GAME98.DAT ", "DATA", 0),   // 44
    file_entry("datadisk/GAME99.DAT ", "DATA", 0),   // 45
    file_entry("datadisk/MISS39.DAT", "DATA", 0),    // 46
    file_entry("datadisk/MISS17.DAT", "DATA", 0),    // 47
    file_entry("datadisk/MISS08.DAT", "DATA", 0),    // 48
    file_entry("datadisk/MISS16.DAT", "DATA", 0),    // 49
    file_entry("datadisk/MISS32.DAT", "DATA", 0),    // 50
    file_entry("datadisk/MISS26.DAT", "DATA", 0),    // 51
    file_entry("datadisk/MISS42.DAT", "DATA", 0),    // 52
    file_entry("datadisk/MISS05.DAT", "DATA", 0),    // 53
    file_entry("datadisk/MISS29.DAT", "DATA", 0),    // 54
    file_entry("datadisk/MISS30.DAT", "DATA", 0),    // 55
    file_entry("datadisk/MISS47.DAT", "DATA", 0),    // 56
    file_entry("datadisk/MISS23.DAT", "DATA", 0),    // 57
    file_entry("datadisk/MISS34.DAT", "DATA", 0),    // 58
    file_entry("datadisk/MISS24.DAT", "DATA", 0),    // 59
    file_entry("datadisk/MISS21.DAT", "DATA", 0),    // 60
    file_entry("datadisk/MISS37.DAT", "DATA", 0),    // 61
    file_entry("datadisk/MISS44.DAT", "DATA", 0),    // 62
    file_entry("datadisk/MISS14.DAT", "DATA", 0),    // 63
    file_entry("datadisk/MISS36.DAT", "DATA", 0),    // 64
    file_entry("datadisk/MISS46.DAT", "DATA", 0),    // 65
    file_entry("datadisk/MISS49.DAT", "DATA", 0),    // 66
    file_entry("datadisk/MULTIOPT.DAT", "DATA", 1),  // 67
    file_entry("datadisk/MULTIOUT.DAT", "DATA", 1),  // 68
    END_MARKER,                                      // 69
    file_entry("datadisk/MISS117.DAT", "DATA", 0),   // 70
    file_entry("datadisk/MISS121.DAT", "DATA", 0),   // 71
    file_entry("datadisk/MISS123.DAT", "DATA", 0),   // 72
    file_entry("datadisk/MISS124.DAT", "DATA", 0),   // 73
    file_entry("datadisk/MISS126.DAT", "DATA", 0),   // 74
    file_entry("datadisk/MISS129.DAT", "DATA", 0),   // 75
    file_entry("datadisk/MISS130.DAT", "DATA", 0),   // 76
    file_entry("datadisk/MISS116.DAT", "DATA", 0),   // 77
    file_entry("datadisk/MISS105.DAT", "DATA", 0),   // 78
    file_entry("datadisk/MISS132.DAT", "DATA", 0),   // 79
    file_entry("datadisk/MISS134.DAT", "DATA", 0),   // 80
    file_entry("datadisk/MISS136.DAT", "DATA", 0),   // 81
    file_entry("datadisk/MISS137.DAT", "DATA", 0),   // 82
    file_entry("datadisk/MISS139.DAT", "DATA", 0),   // 83
    file_entry("datadisk/MISS142.DAT", "DATA", 0),   // 84
    file_entry("datadisk/MISS144.DAT", "DATA", 0),   // 85
    file_entry("datadisk/MISS146.DAT", "DATA", 0),   // 86
    file_entry("datadisk/MISS147.DAT", "DATA", 0),   // 87
    file_entry("datadisk/MISS149.DAT", "DATA", 0),   // 88
    file_entry("datadisk/MISS114.DAT", "DATA", 0),   // 89
    file_entry("datadisk/MISS108.DAT", "DATA", 0),   // 90
    file_entry("datadisk/MULTIOPT.DAT", "DATA", 1),  // 91
    file_entry("datadisk/MULTIOUT.DAT", "DATA", 1),  // 92
    END_MARKER,                                      // 93
};

// All four fields have to agree, since one alone can be empty in a real entry: RECONFIG.EXE has an
// empty dest_dir and would otherwise end the walk at index 2. Looking at the first character is
// enough to tell that a text is empty.
bool is_end_marker(const InstallEntry& entry) {
    return entry.mark_a == 0 && entry.mark_b == 0 && entry.source_path[0] == '\0' && entry.dest_dir[0] == '\0';
}

bool is_directory_entry(const InstallEntry& entry) {
    // The comparison includes the terminating NUL, so a longer name that starts with "DIR" does
    // not match, nor does "dir". The bound keeps it inside the field even if no NUL is there.
    return std::strncmp(entry.dest_dir, "DIR", sizeof entry.dest_dir) == 0;
}

// Only the exact index 46 is redirected, so a walk must pass in every index in turn and continue
// from the answer. In French, 46 gives 70, but 47 comes back as 47, and a walk that skipped 46
// would go on through the English files.
uint16_t entry_in_language(uint16_t index, Language language) {
    return index == ENGLISH_ONLY_FIRST && language == LANGUAGE_FRENCH ? FRENCH_ONLY_FIRST : index;
}
