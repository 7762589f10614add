// SPDX-License-Identifier: GPL-2.0-or-later
#include "tools/check/install_preview.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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
#include "host/record/file_sum.h"
#include "host/record/record_file.h"
#include "tools/check/run_entries.h"
#include "tools/restore/file_bytes.h"
#include "host/files/formatted.h"
#include "host/files/translation.h"

namespace {

constexpr const char* RESTORE_SCRIPT_NAME = "restkes.bat";

bool exists(const std::string& path) { return file_exists(path.c_str()) >= 0; }

std::string trimmed_message(const MessagePair& pair) { return trimmed_text(message_text(pair)); }

// The original check's rule: the map files counted until enough are found,
// or too many are missing.
uint8_t original_game_state(const std::string& dir) {
    // Three ways out: enough maps found lets the installation go on; MAPS_REQUIRED missing means
    // the original is missing; two or more missing once the numbers pass LAST_MAP_NUMBER means it
    // is incomplete. The first test wins when both failures hold. With fewer than two missing, the
    // count runs on past the last number until one of the tests is met.
    uint8_t found = 0;
    uint8_t missing = 0;
    for (uint8_t number = 1; found < MAPS_REQUIRED; ++number) {
        if (missing >= MAPS_REQUIRED) return STATE_ORIGINAL_MISSING;
        if (missing >= 2 && number > LAST_MAP_NUMBER) return STATE_ORIGINAL_INCOMPLETE;
        char name[32];
        // Numbers below ten get a zero in front: 7 gives /data/map07.dat, 12 gives
        // /data/map12.dat.
        std::snprintf(name, sizeof name, number < 10 ? "/data/map0%d.dat" : "/data/map%d.dat", number);
        if (exists(dir + name)) ++found;
        else ++missing;
    }
    return STATE_INSTALLING;
}

// The free bytes the installation's space rule reads; false when the query fails.
bool free_bytes(const std::string& dir, uint64_t* out) {
    DiskFree figures{};
    // A path such as "c:\kest" is asked about by drive number, with A as 1, so C is 3. A path
    // without a drive letter is asked about by its own name.
    char letter = dir.size() >= 2 && dir[1] == ':' ? dir[0] : '\0';
    if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
    const int32_t asked = letter >= 'A' && letter <= 'Z'
                              ? disk_free_space(static_cast<uint16_t>(letter - 'A' + 1), &figures)
                              : path_free_space(dir.c_str(), &figures);
    // On failure *out is left alone, so the caller has to go by the result. On success the first
    // factor is widened to 64 bits, so the product does not overflow at 4 GiB.
    if (asked != 0) return false;
    *out = uint64_t{figures.free_clusters} * figures.sectors_per_cluster * figures.bytes_per_sector;
    return true;
}

// Gives -1 when the file cannot be opened, which callers must tell apart from 0, the length of an
// empty file.
int64_t length_of(const std::string& path) {
    const FileHandle handle = open_file(path.c_str(), OPEN_EXISTING);
    if (handle <= 0) return -1;
    const int32_t length = file_length(handle);
    close_file(handle);
    return length;
}

// The record an earlier installation left of `host_dir`, read as the
// installer reads it: a regular file of its own only. False when there is
// none, or it is damaged or another directory's.
bool earlier_record(const std::string& host_dir, Record* out) {
    std::string directory;
    std::string problem;
    if (!record_directory(&directory, &problem)) return false;
    const std::string path = directory + "/" + record_file_name(host_dir);
    // O_NOFOLLOW refuses a symbolic link in the record's place, and O_NONBLOCK keeps the open from
    // waiting on a FIFO that has no writer.
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat info;
    std::vector<uint8_t> text;
    // The kind is asked of the open descriptor, not of the path, so the file tested is the very
    // one that is read.
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        uint8_t block[4096];
        for (ssize_t got; (got = read(fd, block, sizeof block)) != 0;) {
            if (got < 0) break;
            text.insert(text.end(), block, block + got);
        }
    }
    close(fd);
    return !text.empty() && parse_record(text, out, &problem) && out->dir == host_dir;
}

// The state carried from entry to entry. preview_file changes the counts and the free space as if
// each write had been done, so the entries must be taken in the run's order. A stop that is not
// empty ends the walk.
struct Preview {
    std::string dir;         // as typed: the engine's install_dir
    std::string script_dir;  // as the restore script names it
    bool backups_on;
    uint64_t free = 0;
    bool space_known = false;
    // `left_alone` counts directories already there and files that equal the data disk's. `kept`
    // is counted apart from these, so one file can be in both.
    uint32_t created = 0, added = 0, replaced = 0, saved = 0, kept = 0, left_alone = 0;
    std::vector<std::string> script;
    Record earlier;             // what an earlier installation recorded; empty without one
    uint32_t files = 0;         // file entries it would write before a stop
    std::string stop;           // why the installation would stop, if it would
    bool stop_at_once = false;  // before any file is written, for lack of room
};

void say(const std::string& line) { std::printf("%s\n", line.c_str()); }

// The size the entry writes: the source's, or the unpacked size of its header.
int64_t installed_size(const InstallEntry& entry, const std::string& source) {
    // A packed source is unpacked in full to learn its size, so one that does not unpack gives -1
    // and stops the preview, as an unreadable plain file does.
    if (entry.packed != 1) return length_of(source);
    std::vector<uint8_t> unpacked;
    return installed_form(source, true, &unpacked) ? static_cast<int64_t>(unpacked.size()) : -1;
}

// One file entry; false when the installation would stop at it.
bool preview_file(Preview& p, const RunEntry& run_entry, const std::string& counter) {
    const InstallEntry& entry = *run_entry.entry;
    const std::string source = trimmed_text(entry.source_path);
    // A missing source stops the run before its entry is listed. The name is shown with
    // backslashes: datadisk/GAME39.DAT becomes datadisk\GAME39.DAT.
    if (!exists(source)) {
        std::string name = source;
        for (char& c : name)
            if (c == '/') c = '\\';
        p.stop = trimmed_message(MSG_CANT_FIND_FILE) + " " + name;
        return false;
    }
    const int64_t size = installed_size(entry, source);
    if (size < 0) {
        p.stop = formatted(tr("%s: %s"), trimmed_message(MSG_READ_ERROR).c_str(), source.c_str());
        return false;
    }
    const std::string destination = p.dir + "\\" + run_entry.destination;
    // Backups lie side by side in one directory under the bare file name, without the folder the
    // file came from.
    const std::string file_name = trimmed_text(entry_file_name(entry.source_path));
    const std::string backup = p.dir + "\\" + BACKUP_DIRECTORY + "\\" + file_name;
    std::string how;
    uint64_t saved_bytes = 0;
    int64_t old_size = 0;
    // A new file has nothing to save and gets no line in the restore script; `how` stays empty.
    if (!exists(destination)) {
        ++p.added;
    } else {
        old_size = length_of(destination);
        std::vector<uint8_t> now;
        std::vector<uint8_t> disk_version;
        const bool backup_kept = p.backups_on && exists(backup);
        // Both versions must be readable to count as the same. If either is not, the file is
        // treated as one to be replaced.
        const bool read = read_whole_file(destination, &now) &&
                          installed_form(source, entry.packed == 1, &disk_version);
        const bool same = read && now == disk_version;
        if (same) ++p.left_alone;
        else ++p.replaced;
        const std::string over = same ? tr(", over the data disk's own file") : tr(", replacing the game's file");
        // As the installation treats a destination the record names as
        // added: only what an earlier run left there, or the data disk's
        // bytes cut short, goes unsaved; anything else is kept aside.
        const auto added = p.earlier.added.find(run_entry.destination);
        // Holds only when the earlier record lists the destination with a true flag. Such a file
        // is not the game's own, so the restore script gets no line for it.
        const bool named_added = p.backups_on && added != p.earlier.added.end() && added->second;
        const bool added_before = named_added && !same;
        // The record keeps a sum for each file it installed. An equal sum means that nobody has
        // changed the file since, even if this data disk holds other bytes.
        const auto recorded = p.earlier.installed.find(run_entry.destination);
        const bool as_left = recorded != p.earlier.installed.end() && read &&
                             sum_of_bytes(now) == recorded->second;
        // A shorter file that matches the beginning of the disk's version: 3000 bytes equal to the
        // first 3000 of 5000, for example. An empty file counts too.
        const bool cut_short = read && now.size() < disk_version.size() &&
                               std::equal(now.begin(), now.end(), disk_version.begin());
        // The two cases of a file named as added come first, so that it is not taken for one of
        // the game's originals by the branches below.
        if (added_before && (as_left || cut_short)) {
            how = tr(", over what an earlier installation left there: nothing to save");
        } else if (added_before) {
            // This copy takes up disk space and is charged for it, but it is not added to `saved`,
            // which counts the originals in BACK_KES.
            saved_bytes = old_size > 0 ? static_cast<uint64_t>(old_size) : 0;
            how =
                formatted(tr(", replacing a file no earlier installation is known to have left there: kept first "
                             "in %s under a name of its own, which %s does not copy back"),
                          BACKUP_DIRECTORY, RESTORE_SCRIPT_NAME);
        } else if (!p.backups_on) {
            how = over + (same ? "" : tr(" (backups off: not saved)"));
        } else if (backup_kept) {
            // The backup already there is not written again, so no space is charged for it.
            ++p.kept;
            how = over + tr("; BACK_KES keeps the game's from an earlier run");
        } else if (same) {
            how = over + tr(": nothing to save");
        } else {
            ++p.saved;
            // The old file's length is charged as well, since its backup is written before the new
            // file.
            saved_bytes = old_size > 0 ? static_cast<uint64_t>(old_size) : 0;
            how = over + formatted(tr(", saved first as %s"), backup.c_str());
        }
        // A file gets its own COPY line when BACK_KES holds, or would hold, the game's version of
        // it, as in "COPY C:\KEST\BACK_KES\MAIN.EXE  C:\KEST\MAIN.EXE". Entries that
        // restored_by_wildcard accepts are left to the *.DAT line of print_script.
        if (p.backups_on && !named_added && (backup_kept || !same) && !restored_by_wildcard(entry))
            p.script.push_back("COPY " + p.script_dir + "\\" + BACKUP_DIRECTORY + "\\" + file_name + "  " +
                               p.script_dir + "\\" + run_entry.destination);
    }
    // Printed before the space test, so an entry that the disk has no room for is still listed
    // ahead of the stop.
    say(counter + formatted(entry.packed == 1 ? tr("%s would be unpacked%s") : tr("%s would be copied%s"),
                            run_entry.shown.c_str(), how.c_str()));
    // The backup is compared with the free space first, so that the unsigned subtraction after it
    // cannot wrap. With 100000 bytes free, a 20000-byte backup and a 30000-byte file, 80000 is
    // more than 30000 and the entry passes. Exactly 30000 left would not be enough.
    if (p.space_known) {
        // As the installation asks before each write: more free than needed.
        if (saved_bytes >= p.free || p.free - saved_bytes <= static_cast<uint64_t>(size)) {
            p.stop = formatted(trn("%s (for %s, about %lld byte)", "%s (for %s, about %lld bytes)",
                                   static_cast<uint32_t>(size)),
                               trimmed_message(MSG_DISK_FULL).c_str(), run_entry.shown.c_str(),
                               static_cast<long long>(size));
            // With no file written so far the installation fails at once; directories passed
            // before this do not count.
            p.stop_at_once = p.files == 0;
            return false;
        }
        // The old file's space comes back only now, after the test, which does not rely on it. In
        // the example, 100000 - 20000 + 20000 - 30000 leaves 70000 for the next entry.
        p.free = p.free - saved_bytes + static_cast<uint64_t>(old_size > 0 ? old_size : 0) -
                 static_cast<uint64_t>(size);
    }
    ++p.files;
    return true;
}

void print_script(const Preview& p) {
    if (!p.backups_on) {
        say(tr("backups off (the N switch): no originals saved, no restore script"));
        return;
    }
    std::string saved = formatted(trn("%u original would be saved in %s\\%s",
                                      "%u originals would be saved in %s\\%s", p.saved),
                                  p.saved, p.dir.c_str(), BACKUP_DIRECTORY);
    if (p.kept > 0)
        saved += formatted(trn(", %u kept there from an earlier run", ", %u kept there from an earlier run",
                               p.kept),
                           p.kept);
    say(saved);
    say(formatted(tr("restore script %s\\%s would hold:"), p.dir.c_str(), RESTORE_SCRIPT_NAME));
    // Script lines are indented by two spaces, the blank one included, which sets them apart from
    // the rest of the output. This order, the wildcard line, a blank line, then the single files,
    // is the order in the real script.
    say("  COPY " + p.script_dir + "\\" + BACKUP_DIRECTORY + "\\*.DAT " + p.script_dir + "\\DATA");
    say("  ");
    for (const std::string& line : p.script) say("  " + line);
}

}  // namespace

int preview_installation(const BatchChoices& choices, bool backups_on) {
    // Set before the first message is looked up.
    current_language = choices.language;
    Preview p;
    p.backups_on = backups_on;
    p.dir = choices.path;
    // A path typed as c:\kest is shown, and used from here on, as C:\KEST.
    for (char& c : p.dir) to_upper_char(c);
    say(tr("kest-install --dry-run: nothing is written"));
    if (p.dir.size() < 2 || !exists(p.dir)) {
        say(formatted(tr("would stop at once: %s (%s)"), trimmed_message(MSG_BAD_PATH).c_str(), p.dir.c_str()));
        return 1;
    }
    // Tested before the entries, so a directory without the original game gets the reason alone
    // and no list.
    if (const uint8_t state = original_game_state(p.dir); state != STATE_INSTALLING) {
        const bool missing = state == STATE_ORIGINAL_MISSING;
        const std::string why = trimmed_message(missing ? MSG_ORIGINAL_NEEDS : MSG_NOT_INSTALLED_1) + " " +
                                trimmed_message(missing ? MSG_TO_BE_INSTALLED : MSG_NOT_INSTALLED_2);
        say(formatted(tr("would stop at once: %s (%s)"), why.c_str(), p.dir.c_str()));
        return 1;
    }
    char script_dir[INSTALL_DIR_SIZE] = {};
    dos_form(p.dir.c_str(), script_dir);
    // If the DOS form is longer than the path field allows, the script names the directory as it
    // was typed.
    p.script_dir = std::strlen(script_dir) > PATH_MAX_CHARS ? p.dir : script_dir;
    // The disk is asked only once. From here on preview_file reckons the free space by itself,
    // since nothing is really written.
    p.space_known = free_bytes(p.dir, &p.free);
    if (std::string host_dir; install_dir_host_path(p.dir.c_str(), &host_dir))
        earlier_record(host_dir, &p.earlier);
    const std::vector<RunEntry> entries = run_entries(choices.language == LANGUAGE_FRENCH);
    const std::string total = std::to_string(entries.size());
    uint32_t done = 0;
    for (const RunEntry& run_entry : entries) {
        // `done` counts the entries finished, so the current one is done + 1. A break leaves
        // `done` where it was: a stop at [15/69] reports 14 of 69 entries.
        const std::string counter = "[" + std::to_string(done + 1) + "/" + total + "] ";
        if (is_directory_entry(*run_entry.entry)) {
            if (exists(p.dir + "\\" + run_entry.destination)) {
                ++p.left_alone;
                say(counter + formatted(tr("%s already there"), run_entry.shown.c_str()));
            } else {
                ++p.created;
                say(counter + formatted(tr("%s would be created"), run_entry.shown.c_str()));
            }
        } else if (!preview_file(p, run_entry, counter)) {
            break;
        }
        ++done;
    }
    std::string host;
    // The host's path is added in brackets only when there is one and it differs from the path as
    // typed.
    const std::string where = !install_dir_host_path(p.dir.c_str(), &host) || host == p.dir
                                  ? p.dir
                                  : p.dir + " (" + host + ")";
    const auto count = static_cast<unsigned>(entries.size());
    if (!p.stop.empty()) {
        say(formatted(p.stop_at_once ? tr("would stop at once, at [%u/%u]: %s") : tr("would stop at [%u/%u]: %s"),
                      done + 1, count, p.stop.c_str()));
        say(formatted(tr("installation would not complete: %u of %u entries in %s"), done, count, where.c_str()));
    } else {
        say(formatted(
            tr("installation would complete: %u of %u entries in %s: %u directories created, %u files added, "
               "%u replaced, %u left as they are"),
            count, count, where.c_str(), p.created, p.added, p.replaced, p.left_alone));
    }
    // Without a known figure the space tests were skipped and the list ran on; this line tells why
    // the status is 1 all the same.
    if (!p.space_known)
        say(formatted(tr("the free space of %s cannot be read: the installation would stop at once"),
                      p.dir.c_str()));
    // Printed after a stop too; the script then holds the lines gathered up to that entry.
    print_script(p);
    // An installation that would begin succeeds here, even one that would
    // stop later on (a missing file, a disk that fills up): the list says
    // where. Only one that would stop before its first file fails.
    return p.stop_at_once || !p.space_known ? 1 : 0;
}
