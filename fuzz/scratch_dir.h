// A directory of the fuzzing process's own, made once and left behind empty
// enough to remove by hand; targets that need files work in it.
#pragma once
#include <stdlib.h>

#include <cstdio>
#include <string>

inline const std::string& scratch_dir() {
    static const std::string dir = [] {
        char pattern[] = "/tmp/kest-fuzz-XXXXXX";
        if (mkdtemp(pattern) == nullptr) {
            std::perror("mkdtemp");
            std::abort();
        }
        return std::string(pattern);
    }();
    return dir;
}
