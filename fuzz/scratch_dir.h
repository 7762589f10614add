// SPDX-License-Identifier: GPL-2.0-or-later
// A directory of the fuzzing process's own, made once and removed when the
// process ends normally; targets that need files work in it.
#pragma once
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>

inline const std::string& scratch_dir() {
    // Kept apart from the string, which is gone by the time the exit handler runs.
    static char pattern[] = "/tmp/kest-fuzz-XXXXXX";
    static const std::string dir = [] {
        if (mkdtemp(pattern) == nullptr) {
            std::perror("mkdtemp");
            std::abort();
        }
        std::atexit([] {  // NOLINT(cert-err33-c): without, the directory stays behind
            std::error_code ec;
            std::filesystem::remove_all(pattern, ec);
        });
        return std::string(pattern);
    }();
    return dir;
}
