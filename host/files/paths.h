// SPDX-License-Identifier: GPL-2.0-or-later
// Finds the host file that a DOS path names, without regard to letter case.
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <string>

#include "files/platform_files.h"

struct HostPath {
    std::string path;                  // absolute: what resolved, then the rest as written
    int8_t drive;                      // the drive that holds it, or NO_DRIVE
    bool exists;                       // every component was found
    bool in_image = false;             // below the data disk's image: the image's node is named
    uint32_t image_node = UINT32_MAX;  // when it exists
    // Only the last name is missing: its directory has no entry of that name,
    // nor one of it in another case, so a call on the path meets ENOENT.
    bool last_absent = false;
    // The type of the last name, when the walk's lstat found it by its own
    // spelling; 0 when it did not.
    mode_t last_mode = 0;
};

// False for a path on a drive that does not exist.
bool resolve_path(const FilePath& path, HostPath* out);
// The name in `directory` that stands for `name`: the exact one when present,
// else the first case-insensitive match in byte order; empty when none.
std::string find_in_directory(const std::string& directory, const std::string& name);
// Drops what was kept of a directory's names: every call that makes a name
// in it says so, before the next lookup there.
void forget_listing(const std::string& directory);
// The file layer made the file `name` in `directory`, which its walk to it
// had just found current: a listing kept there takes the name in, with the
// directory's times as they are now, in place of being read again.
void listing_gained(const std::string& directory, const std::string& name);
// Drops every kept listing and every directory known by its name: every call
// that removes or renames a name says so, and so does the end of a test's
// pause, in which anything may have changed.
void forget_listings();
// Keeps the listing of `directory` only while nothing has changed there
// since it was read: said before a call that will then tell of its own change.
void check_listing(const std::string& directory);
// The file layer renamed a regular file out of `from_directory` to `to_name`
// in `to_directory`: the directory it left is listed again when next asked,
// the one it entered takes the name in, and every directory stays known,
// since none moved.
void listing_renamed_file(const std::string& from_directory, const std::string& to_directory,
                          const std::string& to_name);
// Where a host path lies below the root of its drive (empty for the root).
std::string place_on_drive(const std::string& path, int8_t drive);
// Makes `now` the place of a host directory just entered: on its drive, or
// on no drive when it does not fit the field.
void keep_place_of(const std::string& path, int8_t drive, FilePath* now);
