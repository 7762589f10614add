// SPDX-License-Identifier: GPL-2.0-or-later
// The DOS path parser with drive letters on any text: a first path, taken as
// the current directory of its drive as a change of directory would leave
// it, then a second path parsed against it and looked up by the host.
#include <stdlib.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "files/dos_path.h"
#include "files/drive_state.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/host_interfaces.h"
#include "fuzz/scratch_dir.h"

namespace {

// Joined by single '/', no separator at either end, no blank ending a
// component, and on a drive no "." or "..".
void check_form(const FilePath& path) {
    const size_t length = strnlen(path.text, FILE_PATH_SIZE);
    if (length == FILE_PATH_SIZE) std::abort();
    const std::string text(path.text, length);
    if (text.empty()) return;
    if (text.front() == '/' || text.back() == '/' || text.find("//") != std::string::npos) std::abort();
    if (text.find('\\') != std::string::npos) std::abort();
    size_t start = 0;
    for (;;) {
        const size_t end = text.find('/', start);
        const std::string part = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (part.back() == ' ') std::abort();
        if (path.drive != NO_DRIVE && (part == "." || part == "..")) std::abort();
        if (end == std::string::npos) break;
        start = end + 1;
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Drives C and D map to the scratch directory and a folder in it.
    const std::string c = scratch_dir() + "/c";
    std::filesystem::create_directories(c + "/KEST/DATA");
    std::filesystem::create_directories(scratch_dir() + "/d");
    setenv("KEST_DRIVE_C", c.c_str(), 1);
    setenv("KEST_DRIVE_D", (scratch_dir() + "/d").c_str(), 1);
    unsetenv("KEST_FAULTS");
    if (host_files_start() != 0) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in{data, size};
    const std::string first = in.take_until('\0');
    const std::string second = in.take_until('\0');
    reset_drive_state(2);

    FilePath path{};
    if (parse_dos_path(first.c_str(), &path)) {
        check_form(path);
        if (path.drive != NO_DRIVE) std::memcpy(drive_directory[path.drive], path.text, FILE_PATH_SIZE);
    }
    if (parse_dos_path(second.c_str(), &path)) check_form(path);
    file_exists(second.c_str());
    return 0;
}
