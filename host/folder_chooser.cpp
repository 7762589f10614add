// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/folder_chooser.h"

#include "host/desktop_portal.h"
#include "host/files/program_name.h"
#include "host/files/translation.h"
#include "host/module_loader.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace {

constexpr const char* CHOOSERS[] = {"zenity", "kdialog"};

// The portal, a part of the window module, loaded on first use. One that cannot be loaded is said
// once; the choosers on the PATH still serve.
const PortalModule* portal() {
    static const PortalModule* loaded = nullptr;
    static bool said = false;
    if (loaded != nullptr || said) return loaded;
    std::string why;
    loaded = static_cast<const PortalModule*>(host_module_table("kest-window", "KEST_PORTAL_MODULE",
                                                                &KEST_PORTAL_MODULE, &why));
    if (loaded == nullptr) {
        std::fprintf(stderr, tr("%s: the desktop portal cannot be asked: %s\n"), program_name(), why.c_str());
        said = true;
    }
    return loaded;
}

bool on_path(std::string_view name) {
    const char* path = std::getenv("PATH");
    std::string_view dirs = path != nullptr ? path : "";
    while (!dirs.empty()) {
        const size_t end = dirs.find(':');
        const std::string_view dir = dirs.substr(0, end);
        dirs = end == std::string_view::npos ? std::string_view{} : dirs.substr(end + 1);
        if (dir.empty()) continue;
        const std::string file = std::string(dir) + "/" + std::string(name);
        struct stat st;
        if (stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(file.c_str(), X_OK) == 0) return true;
    }
    return false;
}

// The words of each chooser's command: nothing from outside is pasted into
// a command line, each value is a word of its own.
std::vector<std::string> command_of(std::string_view chooser, const std::string& title, const std::string& start) {
    if (chooser == "zenity")
        return {"zenity", "--file-selection", "--directory", "--title=" + title, "--filename=" + start + "/"};
    return {"kdialog", "--title", title, "--getexistingdirectory", start};
}

struct Ran {
    bool started = false;
    int status = -1;  // the exit status, -1 after a signal
    std::string out;
};

// Runs the command with its standard output read back; its input and
// errors (a toolkit's warnings) go to /dev/null.
Ran run_reading(std::vector<std::string> words) {
    Ran ran;
    std::vector<char*> argv;
    argv.reserve(words.size() + 1);
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return ran;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (spawned == 0) {
        ran.started = true;
        char buffer[4096];
        for (;;) {
            const ssize_t got = read(fds[0], buffer, sizeof buffer);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) break;
            ran.out.append(buffer, static_cast<size_t>(got));
        }
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        ran.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    close(fds[0]);
    return ran;
}

}  // namespace

bool folder_chooser_found() {
    for (const char* chooser : CHOOSERS)
        if (on_path(chooser)) return true;
    return portal() != nullptr && portal()->found();
}

// The portal first, where one runs: it is the desktop's own chooser, also
// in a sandbox. Status 1 is a cancel for zenity and kdialog; any other failure (no display it can use)
// leaves the next chooser to try.
FolderAnswer choose_folder(const std::string& title, const std::string& start, std::string* folder) {
    switch (portal() != nullptr ? portal()->choose_folder(title, start, folder) : PORTAL_FAILED) {
    case PORTAL_CHOSEN: return FOLDER_CHOSEN;
    case PORTAL_CANCELLED: return FOLDER_NOT_CHOSEN;
    case PORTAL_FAILED: break;
    }
    for (const char* chooser : CHOOSERS) {
        if (!on_path(chooser)) continue;
        Ran ran = run_reading(command_of(chooser, title, start));
        if (!ran.started) continue;
        if (ran.status == 1) return FOLDER_NOT_CHOSEN;
        while (!ran.out.empty() && (ran.out.back() == '\n' || ran.out.back() == '\r')) ran.out.pop_back();
        if (ran.status != 0 || ran.out.empty() || ran.out[0] != '/') continue;
        *folder = ran.out;
        return FOLDER_CHOSEN;
    }
    return NO_FOLDER_CHOOSER;
}
