// SPDX-License-Identifier: GPL-2.0-or-later
// The fault plan of KEST_FAULTS: rules that make file operations fail as
// though the host had failed them, and volumes with little space.
#pragma once
#include <cstdint>
#include <string>

// clang-format off
enum FaultOp : uint8_t {
    FAULT_STAT, FAULT_OPEN, FAULT_CREATE, FAULT_READ, FAULT_WRITE, FAULT_SEEK, FAULT_CLOSE,
    FAULT_MKDIR, FAULT_CHDIR, FAULT_STATFS, FAULT_RENAME, FAULT_FLUSH, FAULT_REMOVE,
};
// clang-format on

// Replaces the plan; false (with `refused` set to the line to print) for a
// malformed one. An empty text is an empty plan.
bool load_fault_plan(const char* text, std::string* refused);
// The errno that the plan makes this operation fail with, or 0. The first
// failure rule whose operation and pattern match applies and counts the match.
int planned_failure(FaultOp op, const std::string& path);
// How many operations rule `index` of the plan has matched so far (0 past
// its end). A plan of rules that never fire ("OP:*:EIO:999999999") counts the
// operations of a run, for tests that then fail each in turn.
uint32_t fault_rule_matches(uint32_t index);
// The test seam KEST_TEST_PAUSE=OP:GLOB: the first operation OP on a path
// matching GLOB stops the process (SIGSTOP) just before it runs, so that a
// test can act at that very point (send a signal, look at the files) and
// then let it go on with SIGCONT. Empty or unset: no pause. False for a
// malformed setting (OP unknown, no GLOB).
bool load_test_pause(const char* text);

// Space rules, consulted after the failure rules: a write that no failure rule
// fails still uses the budget of the first space rule covering its file.
// False when no rule covers the file, else how many of `count` bytes fit,
// taken from the budget.
bool take_planned_space(const std::string& path, uint64_t count, uint64_t* granted);
// For a free-space answer on `directory`: false without space rules, else the
// budget left of the first rule covering it (matching the directory or a name
// in it), or of the first space rule when none does.
bool planned_free_space(const std::string& directory, uint64_t* free_bytes);
