// SPDX-License-Identifier: GPL-2.0-or-later
// Where the installer starts: the directory of the data disk, named by the
// DISK argument or KEST_DISK, else the current one, else the one place under
// the mount points of removable media and images that holds it.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// How a named data disk was named, for the line that refuses it.
enum DiskNaming : unsigned char { DISK_ARGUMENT, DISK_SETTING };

// Makes the data disk's directory the current one: the one `disk_argument`
// names (nullptr: none), else KEST_DISK's, else the current directory when
// it is a data disk, else the one place found under the mount points (one
// stderr line says where). 0, or 2 after one line on stderr for a named disk
// that is refused. When none or several places are found, the start goes on
// where it is, to the console lines of the missing files.
// Several found, and no terminal attached: a box asks which one, and the
// one picked is entered; its Cancel answers DISK_NOT_CHOSEN, and the program
// ends there.
int host_enter_data_disk(const char* disk_argument);
constexpr int DISK_NOT_CHOSEN = -1;
// Where the data disk entered lies: its directory, or its image file; empty
// before one is entered.
const std::string& data_disk_place();
// Where the data disk is when nothing names it: the current directory when
// it is one, else the one place under the mount points or the one floppy
// image that the DOSBox configuration mounts as A: or B: and that holds one.
enum DiskPlace : unsigned char { DISK_HERE, DISK_MOUNTED, DISK_IMAGE, DISK_NONE, DISK_SEVERAL };
struct UnnamedDataDisk {
    DiskPlace place = DISK_NONE;
    std::string path;         // the directory or the image file, for one found
    std::string config_file;  // the configuration and its line, for an image
    uint32_t config_line = 0;
    std::string why;                  // for none or several: what was looked at, or what was found
    std::vector<std::string> places;  // for several: the directories, then the images
    size_t first_image = 0;           // the first image among them
};
// Looks without entering: nothing changes but what was read.
UnnamedDataDisk look_for_data_disk();
// The data disk that `path` names (`~/` is $HOME), entered: 0, or 2 after one
// line on stderr that says what is there instead. A directory must hold
// data/ and datadisk/; what is missing in them the console lines name.
int enter_named_data_disk(const std::string& path, DiskNaming naming);
// After those console lines: one stderr line on why no data disk was taken
// (none found, naming where it looked, or which several); nothing when one was.
void host_explain_missing_data_disk();

// Both directories (names without regard to case).
bool holds_data_disk(const std::string& dir);
// What a found place must be to be taken: both directories and the four
// screen files under data/. Empty when it is, else what it lacks ("no
// datadisk/").
std::string data_disk_lack(const std::string& dir);
// The directories directly under each root and one level below that are a
// data disk, each once (by its real path), in the order of the roots, then of
// the names.
std::vector<std::string> data_disk_candidates(std::span<const std::string> roots);
// /media/$USER, /run/media/$USER, /media and /mnt.
std::vector<std::string> media_roots();
// The roots searched: KEST_MEDIA_ROOTS (colon-separated; a setting for tests,
// which must not depend on what the machine has mounted) or media_roots().
std::vector<std::string> searched_media_roots();
