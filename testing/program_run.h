// SPDX-License-Identifier: GPL-2.0-or-later
// Starts one of the programs as a user would, with exactly the environment
// given (nothing of the test's own reaches it), its output into files.
#pragma once
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

struct ProgramRun {
    std::vector<std::string> argv;
    std::vector<std::string> env;
    std::filesystem::path cwd;
    std::filesystem::path out;  // stdout's file; empty: /dev/null
    std::filesystem::path err;  // stderr's file or terminal (opened as it is)
};

// The child's end when it cannot start: 126 no start directory, 127 no program.
inline pid_t start_program(ProgramRun run) {
    std::vector<char*> args, envp;
    for (std::string& s : run.argv) args.push_back(s.data());
    for (std::string& s : run.env) envp.push_back(s.data());
    args.push_back(nullptr);
    envp.push_back(nullptr);
    const pid_t pid = fork();
    if (pid != 0) return pid;
    if (chdir(run.cwd.c_str()) != 0) _exit(126);
    const int out = run.out.empty() ? open("/dev/null", O_WRONLY)
                                    : open(run.out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open(run.err.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
    dup2(out, 1);
    dup2(err, 2);
    execve(args[0], args.data(), envp.data());
    _exit(127);
}

// The exit status, or -1 for a program ended by a signal.
inline int wait_program(pid_t pid) {
    int status = 0;
    if (pid <= 0 || waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline int run_program(const ProgramRun& run) { return wait_program(start_program(run)); }

inline std::string file_text(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}
