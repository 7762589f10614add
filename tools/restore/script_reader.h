// SPDX-License-Identifier: GPL-2.0-or-later
// Reads a restore script (restkes.bat) into the COPY operations it asks for.
// Pure: bytes in, operations out, no file system, so that any bytes at all
// can be fed to it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// Only this much of a script is read; the installer writes well under 4 KiB.
constexpr size_t SCRIPT_MAX_BYTES = 1u << 20;
// A longer line is no line the installer writes (two paths of 350 characters).
constexpr size_t SCRIPT_MAX_LINE = 1024;

struct CopyLine {
    uint32_t line;       // from 1
    std::string source;  // as written: a DOS or host path, a wildcard in its last name allowed
    std::string target;
};

struct SkippedLine {
    uint32_t line;  // 0: the script as a whole
    std::string why;
};

struct RestoreScript {
    std::vector<CopyLine> copies;
    std::vector<SkippedLine> skipped;
};

// Reads the lines of a DOS batch file: CR LF or LF line ends, Ctrl-Z ends the
// file, blank lines, REM and :: comments and a leading @ pass silently.
// "COPY SOURCE TARGET" (any case; the switches /B /V /Y /-Y allowed and of no
// effect) becomes a copy; every other line is skipped with the reason. At
// most SCRIPT_MAX_BYTES of `bytes` are read.
RestoreScript read_restore_script(std::span<const uint8_t> bytes);

// Whether a name matches a DOS wildcard (* and ?), without regard to case:
// the name's part before its last dot against the pattern's part before its
// first dot, and the extensions likewise, each at most as long as DOS's
// 8.3 fields allow a star to stretch.
bool dos_wildcard_match(const std::string& pattern, const std::string& name);
bool has_wildcard(const std::string& text);
