// SPDX-License-Identifier: GPL-2.0-or-later
// The record of what the data disk added to an install directory, kept where
// Linux keeps such state: $XDG_STATE_HOME/kest-install/ (default
// ~/.local/state), one file per install directory. Plain text, LF line ends:
//
//   kest-install record 2
//   dir /home/me/dos/KEST
//   added DATA\MISS39.DAT
//   existed DATA\HSPR-0-D.DAT
//   installed 2048 9f86d08...(64 hex digits) DATA\MISS39.DAT
//   saved 1750 60303ae...(64 hex digits) DATA\HSPR-0-D.DAT
//
// The second line names the install directory's host path; then one line per
// destination, in the manifest's order, saying whether it was there before
// the first installation. Each name appears once in those lines. An
// `installed` line gives the size and SHA-256 of what an installation left at
// a destination named above it, a `saved` line those of the original's copy
// in BACK_KES; a later line for the same name says what a later run left.
// Records of the first form ("kest-install record 1") have no sums but may
// gain them when a later installation appends. Anything else makes the record
// damaged: it then proves nothing, and nothing is removed on its word.
#pragma once
#include <cstdint>
#include <map>
#include <span>
#include <string>

#include "host/record/file_sum.h"

struct Record {
    std::string dir;
    std::map<std::string, bool> added;         // destination name -> added by the data disk
    std::map<std::string, FileSum> installed;  // what an installation left there, the last said
    std::map<std::string, FileSum> saved;      // the original's copy in BACK_KES
};

// The record's text with no destinations.
std::string record_header(const std::string& host_dir);
// One destination's line.
std::string record_line(const std::string& name, bool added);
// The line of a sum: `kind` is "installed" or "saved".
std::string record_sum_line(const char* kind, const std::string& name, const FileSum& sum);
// A name or directory the format can hold: no control characters.
bool record_can_hold(const std::string& text);

// Reads the text of a record; false (with `problem` saying what is wrong)
// for a damaged one.
bool parse_record(std::span<const uint8_t> text, Record* out, std::string* problem);

// The directory of the records, or false (with `problem` set) when neither
// XDG_STATE_HOME (an absolute path) nor HOME says where it is.
bool record_directory(std::string* out, std::string* problem);
// The record's file name for an install directory's host path: a readable
// part from its last names, and a hash of the whole path.
std::string record_file_name(const std::string& host_dir);
// The canonical host path of an install directory written as the installer
// takes it (a DOS path through the drives, or a host path); false when it
// does not lead to an existing directory.
bool install_dir_host_path(const char* install_dir, std::string* out);
