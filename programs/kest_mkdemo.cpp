// SPDX-License-Identifier: GPL-2.0-or-later
// kest-mkdemo DIR: writes the demo world under DIR.
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "host/files/translation.h"
#include "programs/program_options.h"
#include "tools/mkdemo/demo_world.h"

namespace {

const char* usage() {
    return tr(
        "usage: kest-mkdemo DIR\n"
        "       kest-mkdemo --help | --version\n"
        "Writes a demo world under DIR: a data disk in DIR/disk (start kest-install there)\n"
        "and an installed original game in DIR/c/KEST (KEST_DRIVE_C=DIR/c). See kest-mkdemo(6).\n");
}

// A path as a shell takes it: in single quotes unless every character is plain.
std::string shell_word(const std::string& path) {
    if (path.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789/._-+,:@%") ==
        std::string::npos)
        return path;
    std::string quoted = "'";
    for (const char c : path) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

}  // namespace

int main(int argc, char** argv) {
    start_translation();
    if (int status = answer_standard_option(argc, argv, "kest-mkdemo", usage()); status >= 0) return status;
    // An option mistyped is not a directory to write into.
    if (argc != 2 || argv[1][0] == '-' || argv[1][0] == '\0') {
        std::fputs(
            tr("kest-mkdemo: give one directory to write the demo world into: kest-mkdemo DIR (see --help)\n"),
            stderr);
        return 1;
    }
    if (make_demo_world(argv[1]) != 0) {
        std::fprintf(stderr, tr("kest-mkdemo: cannot write the demo world under %s\n"), argv[1]);
        return 1;
    }
    // Whole paths: the command is run from anywhere, and cd changes where a
    // relative one would lead.
    std::error_code error;
    std::filesystem::path world = std::filesystem::canonical(argv[1], error);
    if (error) world = std::filesystem::absolute(argv[1]);
    if (std::printf(
            tr("Wrote a demo world in %s. Try the installer in it: cd %s && KEST_DRIVE_C=%s kest-install\n"),
            shell_word(world.string()).c_str(), shell_word((world / "disk").string()).c_str(),
            shell_word((world / "c").string()).c_str()) < 0)
        return 1;
    return 0;
}
