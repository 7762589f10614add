// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/arguments.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "host/files/setting_text.h"
#include "host/files/formatted.h"
#include "host/files/translation.h"

namespace {

enum OptionMeaning : uint8_t {
    OPTION_ANSWERED,    // --help and --version: answered before the command line is read
    OPTION_NO_BACKUPS,  // the DOS switch N
    OPTION_VERIFY,
    OPTION_DRY_RUN,
};

struct LinuxOption {
    const char* short_name;  // nullptr: none
    const char* long_name;   // nullptr: none
    OptionMeaning meaning;
};

// Every option there is; a refused one is answered with this list. An option
// that checks or lists without installing takes its place here, as its own
// meaning.
constexpr LinuxOption OPTIONS[] = {
    {"-N", nullptr, OPTION_NO_BACKUPS},     {"-h", "--help", OPTION_ANSWERED},
    {"-V", "--version", OPTION_ANSWERED},   {nullptr, "--verify", OPTION_VERIFY},
    {nullptr, "--dry-run", OPTION_DRY_RUN},
};

// "-N, -h or --help, -V or --version"
std::string options_listed() {
    std::string out;
    for (const LinuxOption& option : OPTIONS) {
        if (!out.empty()) out += ", ";
        if (option.short_name != nullptr && option.long_name != nullptr)
            out += formatted(tr("%s or %s"), option.short_name, option.long_name);
        else out += option.short_name != nullptr ? option.short_name : option.long_name;
    }
    return out;
}

const LinuxOption* option_named(const char* word) {
    // The DOS switch in either case, as "/n" is one.
    if (std::strcmp(word, "-n") == 0) word = "-N";
    for (const LinuxOption& option : OPTIONS)
        if ((option.short_name != nullptr && std::strcmp(option.short_name, word) == 0) ||
            (option.long_name != nullptr && std::strcmp(option.long_name, word) == 0))
            return &option;
    return nullptr;
}

int refuse(const std::string& word, const std::string& why) {
    std::fprintf(stderr,
                 tr("kest-install: %s: %s (options: %s; any other argument names the data disk: its "
                    "directory, a disk image or an archive)\n"),
                 printable(word).c_str(), why.c_str(), options_listed().c_str());
    return 2;
}

// 0 when something is there, else the errno of the look.
int look_at(const char* word) {
    struct stat st;
    return stat(word, &st) == 0 ? 0 : errno;
}

int take_disk(const char* word, InstallArguments* out) {
    if (out->disk != nullptr)
        return refuse(word, formatted(tr("a second data disk, after %s; give one"), printable(out->disk).c_str()));
    out->disk = word;
    return 0;
}

int read_word(char* word, InstallArguments* out) {
    if (word[0] == '/') {
        // "/" alone is the DOS switch character with no switch: it changes nothing.
        if (word[1] != '\0' && look_at(word) == 0) return take_disk(word, out);
        out->switch_words.push_back(word);
        return 0;
    }
    if (word[0] == '-') {
        const LinuxOption* option = option_named(word);
        if (option == nullptr) return refuse(word, tr("unknown option"));
        if (option->meaning == OPTION_NO_BACKUPS) out->switch_words.push_back(word);
        if (option->meaning == OPTION_VERIFY) out->verify = true;
        if (option->meaning == OPTION_DRY_RUN) out->dry_run = true;
        return 0;
    }
    // A word that names nothing is no disk; what the name does name is
    // looked at with the data disk, where KEST_DISK's value is too.
    if (const int error = look_at(word))
        return refuse(word, error == ENOENT ? tr("no such file or directory") : std::strerror(error));
    return take_disk(word, out);
}

}  // namespace

int host_read_arguments(int argc, char** argv, InstallArguments* out) {
    *out = {};
    out->switch_words.push_back(argv[0]);
    for (int i = 1; i < argc; ++i)
        if (int refused = read_word(argv[i], out)) return refused;
    if (out->verify && out->dry_run) return refuse("--dry-run", tr("goes not with --verify; give one"));
    return 0;
}
