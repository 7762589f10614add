// SPDX-License-Identifier: GPL-2.0-or-later
#include "control/required_files.h"

#include <cstdio>

#include "files/file_services.h"

namespace {

// Looks for the installer's screen files and reports on the console, pairing each path with the
// text to print when it is missing.
struct RequiredFile {
    const char* path;
    const char* missing;  // printed as it stands
};

// The blank line before the list belongs to the palette's text, so it appears only when that file
// is missing.
constexpr RequiredFile REQUIRED_FILES[] = {
    {REQUIRED_FILE_PATHS[0], "\ndata\\mpalette.dat not found\n"},
    {REQUIRED_FILE_PATHS[1], "data\\mpointer.dat not found\n"},
    {REQUIRED_FILE_PATHS[2], "data\\mpointer.tab not found\n"},
    {REQUIRED_FILE_PATHS[3], "data\\mtit.dat not found\n"},
};

}  // namespace

uint32_t check_required_files() {
    std::printf("\n Loading Data Files...\n");
    uint32_t errors = 0;
    for (const RequiredFile& file : REQUIRED_FILES) {
        // A negative answer means the file is missing.
        if (file_exists(file.path) >= 0) continue;
        std::printf("%s", file.missing);
        ++errors;
    }
    if (errors != 0) std::printf("\n%d error(s) found cannot run INSTALL \n", int(errors));
    std::fflush(stdout);
    return errors;
}
