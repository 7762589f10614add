// SPDX-License-Identifier: GPL-2.0-or-later
// The scratch folders the benches make, removed when the program ends.
#pragma once
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

inline std::vector<std::filesystem::path>& scratch_folders() {
    static std::vector<std::filesystem::path> folders;
    return folders;
}

inline void remove_scratch_folders() {
    for (const std::filesystem::path& dir : scratch_folders()) {
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
}

// The list is made before the function is given to atexit, so that the
// function runs while the list still stands.
inline void remove_at_exit(const std::filesystem::path& dir) {
    std::vector<std::filesystem::path>& folders = scratch_folders();
    static const bool registered = std::atexit(remove_scratch_folders) == 0;
    (void)registered;
    folders.push_back(dir);
}
