// SPDX-License-Identifier: GPL-2.0-or-later
// The drive letters of the user's DOSBox configuration files, for the letters
// that no KEST_DRIVE_<L> names: the way the user's DOS games already see them.
#pragma once
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "files/platform_files.h"

// The files read, in this order, those that exist: dosbox-staging.conf and
// dosbox.conf in `current_dir`, then DOSBox Staging's, DOSBox-X's and DOSBox's
// own places under `config_home` ($XDG_CONFIG_HOME or ~/.config) and `home`
// (empty: none of those), each file once.
std::vector<std::string> dosbox_config_files(const std::string& current_dir, const std::string& home,
                                             const std::string& config_home);

struct DosboxDrive {
    std::string directory;  // absolute
    std::string file;       // the configuration it came from
    uint32_t line;
};
using DosboxDrives = std::array<std::optional<DosboxDrive>, DRIVE_COUNT>;

// Carries out the mount lines of `files` in order, as DOSBox would: the first
// mount of a letter wins until a `mount -u` of it; a mount of anything but an
// existing directory fails. Letters in `skip` are left alone. A file that
// cannot be read or parsed is passed by with one line on stderr.
DosboxDrives dosbox_drives(const std::vector<std::string>& files, const std::string& home,
                           const std::array<bool, DRIVE_COUNT>& skip);

// The floppy images of the `imgmount A` and `imgmount B` lines of `files`, as
// DOSBox would mount them: for each letter the first until an `imgmount -u`
// of it; A's first. Images that are no regular file are passed by.
std::vector<DosboxDrive> dosbox_floppy_images(const std::vector<std::string>& files, const std::string& home);
