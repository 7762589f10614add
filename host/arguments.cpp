#include "host/arguments.h"

#include <sys/stat.h>

#include <cstdio>

int host_refuse_argument(const char* argument) {
    if (argument[0] == '-' && argument[1] == '-') {
        std::fprintf(stderr, "kest-install: unknown option %s (see kest-install --help)\n", argument);
        return 2;
    }
    struct stat st;
    // "/" alone is the DOS switch character with no switch, which changes nothing.
    if (argument[0] != '/' || argument[1] == '\0' || stat(argument, &st) != 0) return 0;
    if (S_ISDIR(st.st_mode)) {
        std::fprintf(stderr,
                     "kest-install: %s: the installer takes no path; start it in the data disk's directory "
                     "(cd %s) or set KEST_DISK=%s\n",
                     argument, argument, argument);
    } else {
        std::fprintf(stderr,
                     "kest-install: %s: the installer takes no path; start it in the data disk's directory "
                     "or set KEST_DISK\n",
                     argument);
    }
    return 2;
}
