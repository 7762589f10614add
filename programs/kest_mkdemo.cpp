// SPDX-License-Identifier: GPL-2.0-or-later
// kest-mkdemo DIR: writes the demo world under DIR.
#include <cstdio>

#include "programs/program_options.h"
#include "tools/mkdemo/demo_world.h"

namespace {

constexpr char USAGE[] =
    "usage: kest-mkdemo DIR\n"
    "       kest-mkdemo --help | --version\n"
    "Writes a demo world under DIR: a data disk in DIR/disk (start kest-install there)\n"
    "and an installed original game in DIR/c/KEST (KEST_DRIVE_C=DIR/c). See kest-mkdemo(6).\n";

}  // namespace

int main(int argc, char** argv) {
    if (int status = answer_standard_option(argc, argv, "kest-mkdemo", USAGE); status >= 0) return status;
    // An option mistyped is not a directory to write into.
    if (argc != 2 || argv[1][0] == '-' || argv[1][0] == '\0') {
        std::fprintf(stderr, "usage: kest-mkdemo DIR (see --help)\n");
        return 1;
    }
    if (make_demo_world(argv[1]) != 0) {
        std::fprintf(stderr, "kest-mkdemo: cannot write the demo world under %s\n", argv[1]);
        return 1;
    }
    return 0;
}
