// SPDX-License-Identifier: GPL-2.0-or-later
// What --remove-added would remove: the files the data disk added and only
// those, on the word of the installer's record and the data disk's bytes.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "host/record/record_file.h"
#include "tools/restore/disk_source.h"
#include "tools/restore/restore_plan.h"

enum RecordState : uint8_t { RECORD_MISSING, RECORD_DAMAGED, RECORD_USABLE };

struct RemovalPlan {
    RecordState record_state = RECORD_MISSING;
    std::string record_path;  // empty when no place for records is known
    std::string record_problem;
    Record record;
    std::vector<std::string> files;        // host paths: added, and still the data disk's bytes
    std::vector<std::string> kept;         // "DATA/X.DAT: why", added but not removed
    std::vector<std::string> candidates;   // the data disk's bytes, but the record cannot say
    std::vector<std::string> directories;  // host paths of directories the data disk made
    std::vector<std::string> problems;     // what could not be checked at all
    std::string no_disk;                   // the data disk was needed and not found: why
};

// A file goes on the word of the record's checksum; the data disk is looked
// for only for what the record holds no checksum of. Destinations that the
// restore writes are the game's and not looked at.
RemovalPlan plan_removal(const std::string& install_dir, DiskSource* disk,
                         const std::vector<PlannedCopy>& restores);

// The record of `install_dir` into the plan's record fields.
void read_record(const std::string& install_dir, RemovalPlan* plan);

// Where the record of `install_dir` is kept, or "" with `problem` set.
std::string record_path_of(const std::string& install_dir, std::string* problem);
