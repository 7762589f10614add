// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/files/drives.h"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "files/platform_files.h"
#include "host/disk_image/mounted_image.h"
#include "host/files/absolute_path.h"
#include "host/files/dosbox_config.h"
#include "host/files/program_name.h"
#include "host/files/setting_text.h"
#include "host/files/formatted.h"
#include "host/files/translation.h"

namespace {

// Keeps the table of which host directory stands for which drive letter, index 0 being A, and
// answers lookups in both directions. load_drives empties the table, fills it from the environment
// and then lets the DOSBox configuration have the letters still free; map_chosen_drive can replace
// an entry afterwards. The two arrays run in parallel: each place that sets a root also sets its
// origin. Until one of these has run, the lookups find no drive.
std::array<std::optional<std::string>, DRIVE_COUNT> roots;
std::array<std::string, DRIVE_COUNT> origins;

bool holds(const std::string& root, const std::string& path) {
    // "/" ends in the separator itself, so the boundary test below would look one character too
    // far: for /dos it would find "d".
    if (root == "/") return true;
    if (path.compare(0, root.size(), root) != 0) return false;
    // The prefix must end at a whole path component: /games holds /games/a but not /games2.
    return path.size() == root.size() || path[root.size()] == '/';
}

}  // namespace

namespace {

// Why a value of KEST_DRIVE_<L> is no drive, or nullptr.
const char* not_a_directory(const char* value) {
    // Tested first because stat of an empty path also gives ENOENT, which would be reported as a
    // missing directory.
    if (value[0] == '\0') return tr("no directory given");
    struct stat st;
    if (stat(value, &st) != 0) return errno == ENOENT ? tr("no such directory") : std::strerror(errno);
    return S_ISDIR(st.st_mode) ? nullptr : tr("not a directory");
}

std::string environment_value(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// The letters that the environment leaves free, from the DOSBox configuration.
void load_dosbox_drives(const std::array<bool, DRIVE_COUNT>& from_environment) {
    const DosboxDrives found = dosbox_drives(user_dosbox_config_files(), environment_value("HOME"),
                                             from_environment);
    for (uint8_t drive = 0; drive < DRIVE_COUNT; ++drive) {
        if (!found[drive]) continue;
        roots[drive] = found[drive]->directory;
        origins[drive] = formatted(tr("%s, line %u"), found[drive]->file.c_str(), found[drive]->line);
        std::fprintf(stderr, tr("%s: drive %c: is %s (from %s, line %u)\n"), program_name(), 'A' + drive,
                     found[drive]->directory.c_str(), found[drive]->file.c_str(), found[drive]->line);
    }
}

}  // namespace

std::vector<std::string> user_dosbox_config_files() {
    const std::string home = environment_value("HOME");
    std::string config_home = environment_value("XDG_CONFIG_HOME");
    if (config_home.empty() || config_home[0] != '/') config_home = home.empty() ? "" : home + "/.config";
    return dosbox_config_files(absolute_host_path(""), home, config_home);
}

bool load_drives(std::string* refused) {
    std::array<bool, DRIVE_COUNT> from_environment{};
    for (uint8_t drive = 0; drive < DRIVE_COUNT; ++drive) {
        roots[drive].reset();
        origins[drive].clear();
    }
    for (uint8_t drive = 0; drive < DRIVE_COUNT; ++drive) {
        std::string name = std::string("KEST_DRIVE_") + static_cast<char>('A' + drive);
        // Read directly and not through environment_value, which cannot tell unset from empty:
        // unset leaves the letter free, empty is refused.
        const char* value = std::getenv(name.c_str());
        if (value == nullptr) continue;
        // "~/dos" as in a shell and in DOSBox's mount lines.
        const std::string directory = home_expanded(value);
        if (const char* why = not_a_directory(directory.c_str())) {
            *refused = setting_refusal(name, value, why);
            // Letters before this one may be mapped already; a refused load leaves none of them.
            for (std::optional<std::string>& root : roots) root.reset();
            return false;
        }
        roots[drive] = absolute_host_path(directory);
        origins[drive] = name;
        from_environment[drive] = true;
    }
    load_dosbox_drives(from_environment);
    return true;
}

void map_chosen_drive(int8_t drive, const std::string& directory) {
    if (drive < 0 || drive >= DRIVE_COUNT) return;
    roots[drive] = absolute_host_path(directory);
    origins[drive] = FOLDER_CHOSEN_ORIGIN;
}

const std::string& drive_origin(int8_t drive) {
    static const std::string none;
    return drive < 0 || drive >= DRIVE_COUNT ? none : origins[drive];
}

// The pointer leads into the table itself, so a later load_drives or map_chosen_drive can change
// or end what it refers to.
const std::string* drive_root(int8_t drive) {
    if (drive < 0 || drive >= DRIVE_COUNT || !roots[drive]) return nullptr;
    return &*roots[drive];
}

int8_t drive_holding(const std::string& path) {
    int8_t best = -1;
    size_t best_length = 0;
    for (int8_t drive = 0; drive < DRIVE_COUNT; ++drive) {
        if (!roots[drive] || !holds(*roots[drive], path)) continue;
        // The longest root wins: with C at /games and D at /games/cd, /games/cd/x is on D. Of two
        // equal roots the lower letter stays.
        if (best == -1 || roots[drive]->size() > best_length) {
            best = drive;
            best_length = roots[drive]->size();
        }
    }
    return best;
}

// A number above 127 turns negative in the cast and so counts as no drive.
bool platform_drive_mapped(uint8_t drive) { return drive_root(static_cast<int8_t>(drive)) != nullptr; }

int8_t platform_start_drive() { return drive_holding(absolute_host_path("")); }
