// SPDX-License-Identifier: GPL-2.0-or-later
#include "tools/check/install_preview.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "state/messages.h"
#include "state/path_field.h"
#include "engine/backup.h"
#include "engine/original_check.h"
#include "engine/path_text.h"
#include "files/drive_form.h"
#include "files/file_services.h"
#include "host/record/record_file.h"
#include "tools/check/run_entries.h"
#include "tools/restore/file_bytes.h"

namespace {

constexpr const char* RESTORE_SCRIPT_NAME = "restkes.bat";

bool exists(const std::string& path) { return file_exists(path.c_str()) >= 0; }

std::string trimmed_message(const MessagePair& pair) { return trimmed_text(message_text(pair)); }

// The original check's rule: the map files counted until enough are found,
// or too many are missing.
uint8_t original_game_state(const std::string& dir) {
    uint8_t found = 0;
    uint8_t missing = 0;
    for (uint8_t number = 1; found < MAPS_REQUIRED; ++number) {
        if (missing >= MAPS_REQUIRED) return STATE_ORIGINAL_MISSING;
        if (missing >= 2 && number > LAST_MAP_NUMBER) return STATE_ORIGINAL_INCOMPLETE;
        char name[32];
        std::snprintf(name, sizeof name, number < 10 ? "/data/map0%d.dat" : "/data/map%d.dat", number);
        if (exists(dir + name)) ++found;
        else ++missing;
    }
    return STATE_INSTALLING;
}

// The free bytes the installation's space rule reads; false when the query fails.
bool free_bytes(const std::string& dir, uint64_t* out) {
    DiskFree figures{};
    char letter = dir.size() >= 2 && dir[1] == ':' ? dir[0] : '\0';
    if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
    const int32_t asked = letter >= 'A' && letter <= 'Z'
                              ? disk_free_space(static_cast<uint16_t>(letter - 'A' + 1), &figures)
                              : path_free_space(dir.c_str(), &figures);
    if (asked != 0) return false;
    *out = uint64_t{figures.free_clusters} * figures.sectors_per_cluster * figures.bytes_per_sector;
    return true;
}

int64_t length_of(const std::string& path) {
    const FileHandle handle = open_file(path.c_str(), OPEN_EXISTING);
    if (handle <= 0) return -1;
    const int32_t length = file_length(handle);
    close_file(handle);
    return length;
}

struct Preview {
    std::string dir;         // as typed: the engine's install_dir
    std::string script_dir;  // as the restore script names it
    bool backups_on;
    uint64_t free = 0;
    bool space_known = false;
    uint32_t created = 0, added = 0, replaced = 0, saved = 0, kept = 0, left_alone = 0;
    std::vector<std::string> script;
    uint32_t files = 0;         // file entries it would write before a stop
    std::string stop;           // why the installation would stop, if it would
    bool stop_at_once = false;  // before any file is written, for lack of room
};

void say(const std::string& line) { std::printf("%s\n", line.c_str()); }

// The size the entry writes: the source's, or the unpacked size of its header.
int64_t installed_size(const InstallEntry& entry, const std::string& source) {
    if (entry.packed != 1) return length_of(source);
    std::vector<uint8_t> unpacked;
    return installed_form(source, true, &unpacked) ? static_cast<int64_t>(unpacked.size()) : -1;
}

// One file entry; false when the installation would stop at it.
bool preview_file(Preview& p, const RunEntry& run_entry, const std::string& counter) {
    const InstallEntry& entry = *run_entry.entry;
    const std::string source = trimmed_text(entry.source_path);
    const std::string action = entry.packed == 1 ? "unpacked" : "copied";
    if (!exists(source)) {
        std::string name = source;
        for (char& c : name)
            if (c == '/') c = '\\';
        p.stop = trimmed_message(MSG_CANT_FIND_FILE) + " " + name;
        return false;
    }
    const int64_t size = installed_size(entry, source);
    if (size < 0) {
        p.stop = trimmed_message(MSG_READ_ERROR) + ": " + source;
        return false;
    }
    const std::string destination = p.dir + "\\" + run_entry.destination;
    const std::string file_name = trimmed_text(entry_file_name(entry.source_path));
    const std::string backup = p.dir + "\\" + BACKUP_DIRECTORY + "\\" + file_name;
    std::string how;
    uint64_t saved_bytes = 0;
    int64_t old_size = 0;
    if (!exists(destination)) {
        ++p.added;
    } else {
        old_size = length_of(destination);
        std::vector<uint8_t> now;
        std::vector<uint8_t> disk_version;
        const bool backup_kept = p.backups_on && exists(backup);
        const bool same = read_whole_file(destination, &now) &&
                          installed_form(source, entry.packed == 1, &disk_version) && now == disk_version;
        if (same) ++p.left_alone;
        else ++p.replaced;
        const std::string over = same ? ", over the data disk's own file" : ", replacing the game's file";
        if (!p.backups_on) {
            how = over + (same ? "" : " (backups off: not saved)");
        } else if (backup_kept) {
            ++p.kept;
            how = over + "; BACK_KES keeps the game's from an earlier run";
        } else if (same) {
            how = over + ": nothing to save";
        } else {
            ++p.saved;
            saved_bytes = old_size > 0 ? static_cast<uint64_t>(old_size) : 0;
            how = over + ", saved first as " + backup;
        }
        if (p.backups_on && (backup_kept || !same) && !restored_by_wildcard(entry))
            p.script.push_back("COPY " + p.script_dir + "\\" + BACKUP_DIRECTORY + "\\" + file_name + "  " +
                               p.script_dir + "\\" + run_entry.destination);
    }
    say(counter + run_entry.shown + " would be " + action + how);
    if (p.space_known) {
        // As the installation asks before each write: more free than needed.
        if (saved_bytes >= p.free || p.free - saved_bytes <= static_cast<uint64_t>(size)) {
            p.stop = trimmed_message(MSG_DISK_FULL) + " (for " + run_entry.shown + ", about " +
                     std::to_string(size) + " bytes)";
            p.stop_at_once = p.files == 0;
            return false;
        }
        p.free = p.free - saved_bytes + static_cast<uint64_t>(old_size > 0 ? old_size : 0) -
                 static_cast<uint64_t>(size);
    }
    ++p.files;
    return true;
}

void print_script(const Preview& p) {
    if (!p.backups_on) {
        say("backups off (the N switch): no originals saved, no restore script");
        return;
    }
    std::string saved = std::to_string(p.saved) + (p.saved == 1 ? " original" : " originals") +
                        " would be saved in " + p.dir + "\\" + BACKUP_DIRECTORY;
    if (p.kept > 0) saved += ", " + std::to_string(p.kept) + " kept there from an earlier run";
    say(saved);
    say("restore script " + p.dir + "\\" + RESTORE_SCRIPT_NAME + " would hold:");
    say("  COPY " + p.script_dir + "\\" + BACKUP_DIRECTORY + "\\*.DAT " + p.script_dir + "\\DATA");
    say("  ");
    for (const std::string& line : p.script) say("  " + line);
}

}  // namespace

int preview_installation(const BatchChoices& choices, bool backups_on) {
    current_language = choices.language;
    Preview p;
    p.backups_on = backups_on;
    p.dir = choices.path;
    for (char& c : p.dir) to_upper_char(c);
    say("kest-install --dry-run: nothing is written");
    if (p.dir.size() < 2 || !exists(p.dir)) {
        say("would stop at once: " + trimmed_message(MSG_BAD_PATH) + " (" + p.dir + ")");
        return 1;
    }
    if (const uint8_t state = original_game_state(p.dir); state != STATE_INSTALLING) {
        const bool missing = state == STATE_ORIGINAL_MISSING;
        say("would stop at once: " + trimmed_message(missing ? MSG_ORIGINAL_NEEDS : MSG_NOT_INSTALLED_1) + " " +
            trimmed_message(missing ? MSG_TO_BE_INSTALLED : MSG_NOT_INSTALLED_2) + " (" + p.dir + ")");
        return 1;
    }
    char script_dir[INSTALL_DIR_SIZE] = {};
    dos_form(p.dir.c_str(), script_dir);
    p.script_dir = std::strlen(script_dir) > PATH_MAX_CHARS ? p.dir : script_dir;
    p.space_known = free_bytes(p.dir, &p.free);
    const std::vector<RunEntry> entries = run_entries(choices.language == LANGUAGE_FRENCH);
    const std::string total = std::to_string(entries.size());
    uint32_t done = 0;
    for (const RunEntry& run_entry : entries) {
        const std::string counter = "[" + std::to_string(done + 1) + "/" + total + "] ";
        if (is_directory_entry(*run_entry.entry)) {
            if (exists(p.dir + "\\" + run_entry.destination)) {
                ++p.left_alone;
                say(counter + run_entry.shown + " already there");
            } else {
                ++p.created;
                say(counter + run_entry.shown + " would be created");
            }
        } else if (!preview_file(p, run_entry, counter)) {
            break;
        }
        ++done;
    }
    std::string host;
    const std::string where = !install_dir_host_path(p.dir.c_str(), &host) || host == p.dir
                                  ? p.dir
                                  : p.dir + " (" + host + ")";
    if (p.stop_at_once) {
        say("would stop at once, at [" + std::to_string(done + 1) + "/" + total + "]: " + p.stop);
        say("installation would not complete: " + std::to_string(done) + " of " + total + " entries in " + where);
    } else if (!p.stop.empty()) {
        say("would stop at [" + std::to_string(done + 1) + "/" + total + "]: " + p.stop);
        say("installation would not complete: " + std::to_string(done) + " of " + total + " entries in " + where);
    } else {
        say("installation would complete: " + total + " of " + total + " entries in " + where + ": " +
            std::to_string(p.created) + " directories created, " + std::to_string(p.added) + " files added, " +
            std::to_string(p.replaced) + " replaced, " + std::to_string(p.left_alone) + " left as they are");
    }
    if (!p.space_known) say("the free space of " + p.dir + " cannot be read: the installation would stop at once");
    print_script(p);
    // An installation that would begin succeeds here, even one that would
    // stop later on (a missing file, a disk that fills up): the list says
    // where. Only one that would stop before its first file fails.
    return p.stop_at_once || !p.space_known ? 1 : 0;
}
