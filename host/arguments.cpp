// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/arguments.h"

#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "host/data_disk_search.h"
#include "host/files/setting_text.h"

int host_refuse_argument(const char* argument) {
    if (argument[0] == '-' && argument[1] == '-') {
        std::fprintf(stderr, "kest-install: unknown option %s (see kest-install --help)\n", argument);
        return 2;
    }
    struct stat st;
    // "/" alone is the DOS switch character with no switch, which changes nothing.
    if (argument[0] != '/' || argument[1] == '\0' || stat(argument, &st) != 0) return 0;
    const std::string shown = printable(argument);
    if (S_ISDIR(st.st_mode) && holds_data_disk(argument)) {
        std::fprintf(stderr,
                     "kest-install: %s: the installer takes no path; start it in the data disk's directory "
                     "(cd %s) or set KEST_DISK=%s\n",
                     shown.c_str(), shown.c_str(), shown.c_str());
    } else if (S_ISDIR(st.st_mode)) {
        std::fprintf(stderr,
                     "kest-install: %s: the installer takes no path, and this directory holds no data disk "
                     "(data/ and datadisk/); start it in the data disk's directory or set KEST_DISK\n",
                     shown.c_str());
    } else {
        std::fprintf(stderr,
                     "kest-install: %s: the installer takes no path; start it in the data disk's directory "
                     "or set KEST_DISK\n",
                     shown.c_str());
    }
    return 2;
}
