// SPDX-License-Identifier: GPL-2.0-or-later
#include "programs/program_options.h"

#include <cstdio>
#include <cstring>

#include "host/files/translation.h"
#include "kest_version.h"

// Answers the help and version options by printing to stdout, and hands back -1 for anything else
// so that the caller can go on to its own arguments. Only the first argument is looked at.
int answer_standard_option(int argc, char** argv, const char* name, const char* usage) {
    return argc < 2 ? -1 : answer_standard_argument(argv[1], name, usage);
}

int answer_standard_argument(const char* option, const char* name, const char* usage) {
    // Both fputs and printf return a negative number on failure, but buffered text may fail only
    // when flushed, hence the second check below.
    int written;
    if (std::strcmp(option, "--help") == 0 || std::strcmp(option, "-h") == 0) {
        written = std::fputs(usage, stdout);
    } else if (std::strcmp(option, "--version") == 0 || std::strcmp(option, "-V") == 0) {
        written = std::printf("%s %s\n", name, kest_version);
    } else {
        return -1;
    }
    // A full disk or a closed pipe must not pass for a printed answer.
    if (written < 0 || std::fflush(stdout) != 0) {
        std::fprintf(stderr, tr("%s: cannot write to the standard output\n"), name);
        return 1;
    }
    return 0;
}
