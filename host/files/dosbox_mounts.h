// SPDX-License-Identifier: GPL-2.0-or-later
// The drive mounts of a DOSBox configuration file: the `mount L PATH` and
// `mount -u L` lines of its [autoexec] sections, in order. Text in, mount
// lines out, no file system call: any text can be fed to it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A file larger than this, or with a line longer than that, is refused whole.
constexpr size_t DOSBOX_CONF_MAX_BYTES = size_t{1} << 20;
constexpr size_t DOSBOX_LINE_MAX_BYTES = 16384;

struct DosboxMount {
    uint32_t line;       // from 1
    char letter;         // 'A' to 'Z'
    bool unmount;        // mount -u L
    std::string path;    // "~" expanded and -pr applied; a relative one is relative to the current directory
    bool image = false;  // imgmount: `path` is a disk image, not a directory
};

// Appends the mount and imgmount lines of `text` to *mounts (an imgmount
// with several images, to swap between, names the first). `conf_dir` is the directory of
// the file (for -pr), `home` the user's home (for "~"; empty: a "~" path is
// skipped). False, with *mounts untouched and *fault saying why, for a text
// that is no configuration: binary, too large, an endless line, or a mount
// line with a quote left open.
bool dosbox_mounts_parse(std::string_view text, std::string_view conf_dir, std::string_view home,
                         std::vector<DosboxMount>* mounts, std::string* fault);
