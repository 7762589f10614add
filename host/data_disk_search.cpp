// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/data_disk_search.h"

#include <dirent.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "control/required_files.h"
#include "host/disk_image/mounted_image.h"
#include "host/disk_image/open_image.h"
#include "host/files/dosbox_config.h"
#include "host/files/drives.h"
#include "host/files/paths.h"
#include "host/files/program_name.h"
#include "host/files/setting_text.h"
#include "host/files/formatted.h"
#include "host/files/translation.h"
#include "host/screens_opening.h"

namespace {

bool is_directory(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool holds_directory(const std::string& dir, const char* name) {
    const std::string found = find_in_directory(dir, name);
    return !found.empty() && is_directory(dir + "/" + found);
}

// The directories in `dir`, in byte order of their names.
std::vector<std::string> subdirectories(const std::string& dir) {
    std::vector<std::string> out;
    DIR* d = opendir(dir.c_str());
    if (d == nullptr) return out;
    while (const dirent* e = readdir(d)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
        const std::string path = (dir == "/" ? "" : dir) + "/" + e->d_name;
        if (is_directory(path)) out.push_back(path);
    }
    closedir(d);
    std::sort(out.begin(), out.end());
    return out;
}

std::string real_path(const std::string& path) {
    char buffer[PATH_MAX];
    return realpath(path.c_str(), buffer) != nullptr ? std::string(buffer) : path;
}

void add_if_data_disk(const std::string& dir, std::vector<std::string>* found, std::vector<std::string>* seen) {
    if (!data_disk_lack(dir).empty()) return;
    const std::string real = real_path(dir);
    if (std::find(seen->begin(), seen->end(), real) != seen->end()) return;
    seen->push_back(real);
    found->push_back(dir);
}

std::string user_name() {
    if (const char* user = std::getenv("USER"); user != nullptr && *user != '\0') return user;
    if (const passwd* pw = getpwuid(getuid()); pw != nullptr && pw->pw_name != nullptr) return pw->pw_name;
    return "";
}

// "A, B and C"; `last_joint` is the format of the last two, "%s and %s".
std::string listed(const std::vector<std::string>& items, const char* last_joint) {
    if (items.empty()) return {};
    std::string out = items.back();
    for (size_t i = items.size() - 1; i-- > 0;)
        out = formatted(i + 2 == items.size() ? last_joint : tr("%s, %s"), items[i].c_str(), out.c_str());
    return out;
}

// Why no data disk was taken, said when the start fails for the missing files.
std::string missing_disk_line;
std::string disk_place;

// A box holds one button for each data disk found up to this, and a Cancel;
// more would not fit on the screen, and the list and the setting are said instead.
constexpr size_t MOST_DISK_BUTTONS = 6;

bool holds_file(const std::string& dir, const char* name) {
    const std::string found = find_in_directory(dir, name);
    struct stat st;
    return !found.empty() && stat((dir + "/" + found).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// What a directory lacks of the two directories, empty when it holds both.
std::string directories_lack(const std::string& dir) {
    const bool data = holds_directory(dir, "data"), datadisk = holds_directory(dir, "datadisk");
    if (!data && !datadisk) return tr("neither data/ nor datadisk/");
    if (!data) return tr("no data/");
    if (!datadisk) return tr("no datadisk/");
    return "";
}

const char* to_choose() { return tr("give its directory as the argument or set KEST_DISK=/path/to/disk"); }

int refuse_named(const std::string& path, DiskNaming naming, const std::string& why) {
    const std::string named = naming == DISK_SETTING ? "KEST_DISK=" + printable(path) : printable(path);
    std::fprintf(stderr, tr("%s: %s: %s\n"), program_name(), named.c_str(), why.c_str());
    return 2;
}

// What the data disk's folder in the mounted image lacks, as directories_lack says it.
std::string image_lack() {
    const ImageVolume& volume = *mounted_volume();
    const uint32_t folder = data_disk_folder(volume);
    const bool data = image_child(volume, folder, "data") != NO_NODE &&
                      volume.nodes[image_child(volume, folder, "data")].directory;
    const bool datadisk = image_child(volume, folder, "datadisk") != NO_NODE &&
                          volume.nodes[image_child(volume, folder, "datadisk")].directory;
    if (!data && !datadisk) return tr("neither data/ nor datadisk/, at its root or in a folder below it");
    if (!data) return tr("no data/");
    if (!datadisk) return tr("no datadisk/");
    return "";
}

// An image of the data disk stays where it is: the process keeps its
// directory, and the file layer finds the disk's files in the image.
int enter_image(const std::string& file, const std::string& named, DiskNaming naming) {
    std::string why;
    const std::string image = absolute_host_path(file);
    if (!mount_disk_image(image, &why)) return refuse_named(named, naming, why);
    if (const std::string lack = image_lack(); !lack.empty()) {
        const std::string kind = mounted_volume()->kind;
        unmount_disk_image();
        return refuse_named(named, naming,
                            formatted(tr("no data disk in this %s (it holds %s)"), kind.c_str(), lack.c_str()));
    }
    disk_place = image;
    return 0;
}

// Whether the mounted image holds a data disk that a search takes: the two
// folders and the installer's own files.
bool image_is_data_disk() {
    if (!image_lack().empty()) return false;
    const ImageVolume& volume = *mounted_volume();
    const uint32_t data = image_child(volume, data_disk_folder(volume), "data");
    for (const char* path : REQUIRED_FILE_PATHS) {
        const uint32_t file = image_child(volume, data, std::strchr(path, '/') + 1);
        if (file == NO_NODE || volume.nodes[file].directory) return false;
    }
    return true;
}

// The floppy images that the DOSBox configuration mounts as A: or B: and that
// hold a data disk, each once, none that is one of the directories found.
std::vector<DosboxDrive> image_candidates(const std::vector<std::string>& directories) {
    std::vector<DosboxDrive> found;
    std::vector<std::string> seen;
    seen.reserve(directories.size());
    for (const std::string& dir : directories) seen.push_back(real_path(dir));
    const char* home = std::getenv("HOME");
    for (const DosboxDrive& image :
         dosbox_floppy_images(user_dosbox_config_files(), home != nullptr ? home : "")) {
        const std::string real = real_path(image.directory);
        if (std::find(seen.begin(), seen.end(), real) != seen.end()) continue;
        seen.push_back(real);
        std::string why;
        if (mount_disk_image(image.directory, &why) && image_is_data_disk()) found.push_back(image);
        unmount_disk_image();
    }
    return found;
}

std::string current_directory() {
    char buffer[PATH_MAX];
    return getcwd(buffer, sizeof buffer) != nullptr ? std::string(buffer) : std::string(".");
}

bool enter_directory(const std::string& dir) {
    const bool entered = chdir(dir.c_str()) == 0;
    forget_process_directory();
    if (!entered) return false;
    disk_place = current_directory();
    return true;
}

// A button's label: the number and the last name of the place, cut short
// (at a character's start) so that a row of them fits on a screen.
std::string button_label(size_t number, const std::string& place) {
    constexpr size_t MOST_NAME_BYTES = 24;
    std::string name = place.substr(place.find_last_of('/') + 1);
    if (name.size() > MOST_NAME_BYTES) {
        size_t cut = MOST_NAME_BYTES;
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
        name = name.substr(0, cut) + "\u2026";
    }
    return std::to_string(number) + ". " + name;
}

// The person without a terminal picks one of several data disks found: its
// index, found.size() for Cancel, or -1 when no one was asked. The text
// lists the places in full, the buttons name them short.
int ask_for_disk(const std::vector<std::string>& found) {
    if (found.size() > MOST_DISK_BUTTONS) return -1;
    std::string text = formatted(tr("%zu data disks were found. Which one is to be installed?"), found.size());
    std::vector<std::string> buttons;
    buttons.reserve(found.size() + 1);
    text += "\n";
    for (size_t i = 0; i < found.size(); ++i) {
        text += "\n" + std::to_string(i + 1) + ". " + home_shortened(found[i]);
        buttons.push_back(button_label(i + 1, found[i]));
    }
    buttons.emplace_back(tr("Cancel"));
    return host_ask(text, buttons);
}

constexpr int NOT_ASKED = -2;

// Several data disks found (the images from first_image on): the one the
// person picks is entered (0, or 2 after a line), or none (DISK_NOT_CHOSEN);
// NOT_ASKED when no one could be asked.
int enter_chosen_disk(const std::vector<std::string>& found, size_t first_image) {
    const int picked = ask_for_disk(found);
    if (picked < 0) return NOT_ASKED;
    const auto index = static_cast<size_t>(picked);
    if (index >= found.size()) {
        std::fprintf(stderr, tr("%s: no data disk chosen\n"), program_name());
        return DISK_NOT_CHOSEN;
    }
    if (index >= first_image) {
        if (enter_image(found[index], found[index], DISK_SETTING) != 0) return 2;
    } else if (!enter_directory(found[index])) {
        return refuse_named(found[index], DISK_SETTING, std::strerror(errno));
    }
    std::fprintf(stderr, tr("%s: data disk chosen: %s\n"), program_name(), found[index].c_str());
    return 0;
}

}  // namespace

bool holds_data_disk(const std::string& dir) {
    return holds_directory(dir, "data") && holds_directory(dir, "datadisk");
}

std::string data_disk_lack(const std::string& dir) {
    std::string lack = directories_lack(dir);
    if (!lack.empty()) return lack;
    const std::string data = dir + "/" + find_in_directory(dir, "data");
    for (const char* path : REQUIRED_FILE_PATHS) {
        const char* name = std::strchr(path, '/') + 1;
        // TRANSLATORS: a file the data disk lacks, as in "no data/TITLE.PIC".
        if (!holds_file(data, name)) return formatted(tr("no %s"), path);
    }
    return "";
}

std::vector<std::string> data_disk_candidates(std::span<const std::string> roots) {
    std::vector<std::string> found, seen;
    for (const std::string& root : roots) {
        for (const std::string& dir : subdirectories(root)) {
            add_if_data_disk(dir, &found, &seen);
            for (const std::string& below : subdirectories(dir)) add_if_data_disk(below, &found, &seen);
        }
    }
    return found;
}

std::vector<std::string> media_roots() {
    std::vector<std::string> roots;
    const std::string user = user_name();
    if (!user.empty()) {
        roots.push_back("/media/" + user);
        roots.push_back("/run/media/" + user);
    }
    roots.push_back("/media");
    roots.push_back("/mnt");
    return roots;
}

std::vector<std::string> searched_media_roots() {
    const char* test_roots = std::getenv("KEST_MEDIA_ROOTS");
    if (test_roots == nullptr) return media_roots();
    std::vector<std::string> roots;
    std::string list = test_roots;
    for (size_t at = 0; at <= list.size();) {
        size_t end = list.find(':', at);
        if (end == std::string::npos) end = list.size();
        if (end > at) roots.push_back(list.substr(at, end - at));
        at = end + 1;
    }
    return roots;
}

int enter_named_data_disk(const std::string& path, DiskNaming naming) {
    if (path.empty()) return refuse_named(path, naming, tr("no directory given"));
    const std::string dir = home_expanded(path);
    struct stat st;
    if (stat(dir.c_str(), &st) != 0)
        return refuse_named(path, naming,
                            errno == ENOENT ? tr("no such file or directory") : std::strerror(errno));
    if (S_ISREG(st.st_mode)) return enter_image(dir, path, naming);
    if (!S_ISDIR(st.st_mode)) return refuse_named(path, naming, tr("not a directory"));
    if (const std::string lack = directories_lack(dir); !lack.empty())
        return refuse_named(
            path, naming,
            formatted(tr("no data disk there (it holds %s): give the directory that holds data/ and "
                         "datadisk/"),
                      lack.c_str()));
    if (!enter_directory(dir)) return refuse_named(path, naming, std::strerror(errno));
    return 0;
}

int host_enter_data_disk(const char* disk_argument) {
    missing_disk_line.clear();
    disk_place.clear();
    if (disk_argument != nullptr) return enter_named_data_disk(disk_argument, DISK_ARGUMENT);
    if (const char* disk = std::getenv("KEST_DISK")) return enter_named_data_disk(disk, DISK_SETTING);
    const UnnamedDataDisk found = look_for_data_disk();
    switch (found.place) {
    case DISK_HERE: disk_place = found.path; return 0;
    case DISK_IMAGE:
        if (enter_image(found.path, found.path, DISK_SETTING) != 0) return 2;
        std::fprintf(stderr,
                     tr("%s: data disk found in %s (the floppy image of %s, line %u; to choose another, %s)\n"),
                     program_name(), found.path.c_str(), found.config_file.c_str(), found.config_line,
                     to_choose());
        break;
    case DISK_MOUNTED:
        if (enter_directory(found.path))
            std::fprintf(stderr, tr("%s: data disk found in %s (to choose another, %s)\n"), program_name(),
                         found.path.c_str(), to_choose());
        else
            std::fprintf(stderr, tr("%s: data disk found in %s, which cannot be entered (%s)\n"), program_name(),
                         found.path.c_str(), std::strerror(errno));
        break;
    case DISK_NONE:
        missing_disk_line = formatted(tr("%s: %s: start the installer in the directory that holds data/ and "
                                         "datadisk/, or %s"),
                                      program_name(), found.why.c_str(), to_choose());
        break;
    case DISK_SEVERAL:
        if (const int chosen = enter_chosen_disk(found.places, found.first_image); chosen != NOT_ASKED)
            return chosen;
        missing_disk_line = formatted(tr("%s: %s: to choose one, %s"), program_name(), found.why.c_str(),
                                      to_choose());
        break;
    }
    return 0;
}

UnnamedDataDisk look_for_data_disk() {
    UnnamedDataDisk found;
    // A folder with a data/ of its own, such as the game's, is no data disk
    // unless it holds the installer's files too.
    const std::string here_lacks = data_disk_lack(".");
    if (here_lacks.empty()) {
        found.place = DISK_HERE;
        found.path = current_directory();
        return found;
    }
    const std::vector<std::string> roots = searched_media_roots();
    std::vector<std::string> places = data_disk_candidates(roots);
    const std::vector<DosboxDrive> images = image_candidates(places);
    for (const DosboxDrive& image : images) places.push_back(image.directory);
    if (places.size() == 1 && !images.empty()) {
        found.place = DISK_IMAGE;
        found.path = images[0].directory;
        found.config_file = images[0].file;
        found.config_line = images[0].line;
    } else if (places.size() == 1) {
        found.place = DISK_MOUNTED;
        found.path = places[0];
    } else if (places.empty()) {
        found.place = DISK_NONE;
        found.why = formatted(tr("no data disk in %s (it holds %s)"), current_directory().c_str(),
                              here_lacks.c_str());
        if (!roots.empty()) found.why += formatted(tr(", nor under %s"), listed(roots, tr("%s or %s")).c_str());
    } else {
        found.place = DISK_SEVERAL;
        found.why = formatted(tr("%zu data disks found (%s)"), places.size(),
                              listed(places, tr("%s and %s")).c_str());
        found.first_image = places.size() - images.size();
        found.places = places;
    }
    return found;
}

const std::string& data_disk_place() { return disk_place; }

void host_explain_missing_data_disk() {
    if (!missing_disk_line.empty()) std::fprintf(stderr, "%s\n", missing_disk_line.c_str());
    missing_disk_line.clear();
}
