// SPDX-License-Identifier: GPL-2.0-or-later
// --help and --version of the tools, kest-mkdemo's refusal of options, and
// the programs' own names before every line they write on stderr.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "kest_version.h"

namespace {

namespace fs = std::filesystem;

struct Outcome {
    int status;
    std::string out;
    std::string err;
};

std::string slurp(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class ProgramOptions : public testing::Test {
protected:
    fs::path dir;

    void SetUp() override {
        // The process id keeps apart the runs of several build directories.
        dir = fs::path(testing::TempDir()) /
              ("program_options_" + std::to_string(getpid()) + "_" +
               std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // Runs in `dir`, so that a directory a program writes lands there.
    Outcome run(const std::string& program, const std::string& arguments) const {
        const std::string command = "cd '" + dir.string() + "' && " + program + " " + arguments + " >'" +
                                    (dir / "stdout").string() + "' 2>'" + (dir / "stderr").string() + "'";
        const int status =
            std::system(command.c_str());  // NOLINT(cert-env33-c): the shell gives the program its redirections
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, slurp(dir / "stdout"), slurp(dir / "stderr")};
    }
};

struct Program {
    const char* name;
    const char* binary;
    const char* usage_start;
};

const Program PROGRAMS[] = {
    {"kest-install", KEST_INSTALL_BIN, "usage: kest-install [-N | /N] [DISK]\n"},
    {"kest-rnc", KEST_RNC_BIN, "usage: kest-rnc pack IN OUT"},
    {"kest-mkdemo", KEST_MKDEMO_BIN, "usage: kest-mkdemo DIR\n"},
};

TEST_F(ProgramOptions, HelpAndVersionAnswerOnStdoutWithStatusZero) {
    for (const Program& p : PROGRAMS) {
        for (const char* help : {"--help", "-h"}) {
            const Outcome o = run(p.binary, help);
            EXPECT_EQ(0, o.status) << p.name << " " << help;
            EXPECT_EQ(0u, o.out.find(p.usage_start)) << p.name << " " << help << ": " << o.out;
            EXPECT_NE(std::string::npos, o.out.find("--help | --version")) << p.name;
            EXPECT_EQ("", o.err) << p.name << " " << help;
        }
        for (const char* version : {"--version", "-V"}) {
            const Outcome o = run(p.binary, version);
            EXPECT_EQ(0, o.status) << p.name << " " << version;
            EXPECT_EQ(std::string(p.name) + " " + kest_version + "\n", o.out) << p.name;
            EXPECT_EQ("", o.err) << p.name << " " << version;
        }
    }
    // Neither answer wrote a world.
    EXPECT_FALSE(fs::exists(dir / "--help"));
    EXPECT_FALSE(fs::exists(dir / "-h"));
}

// kest-restore's answer names its exit statuses and where to read more.
TEST_F(ProgramOptions, RestoreHelpNamesTheExitStatusesAndTheManual) {
    const Outcome o = run(KEST_RESTORE_BIN, "--help");
    EXPECT_EQ(0, o.status);
    EXPECT_EQ("", o.err);
    EXPECT_EQ(0u, o.out.find("usage: kest-restore ")) << o.out;
    for (const char* said : {"Exit status: 0 when", "; 1 when", "; 2 for", "already going on",
                             "128+N after signal N", "kest-restore(1)"})
        EXPECT_NE(std::string::npos, o.out.find(said)) << said << " in:\n" << o.out;
}

TEST_F(ProgramOptions, AnAnswerThatCannotBeWrittenFails) {
    for (const Program& p : PROGRAMS) {
        const std::string command = std::string(p.binary) + " --version >/dev/full 2>'" +
                                    (dir / "stderr").string() + "'";
        const int status =
            std::system(command.c_str());  // NOLINT(cert-env33-c): the shell gives the program its redirections
        EXPECT_EQ(1, WIFEXITED(status) ? WEXITSTATUS(status) : -1) << p.name;
        EXPECT_EQ(std::string(p.name) + ": cannot write to the standard output\n", slurp(dir / "stderr"));
    }
}

// A mistyped option or a wrong count of arguments is a usage error, and no
// directory of that name appears.
TEST_F(ProgramOptions, MkdemoRefusesOptionsAndWrongArgumentCounts) {
    for (const char* arguments : {"-x", "--output", "-", "-N world", "", "a b", "''"}) {
        const Outcome o = run(KEST_MKDEMO_BIN, arguments);
        EXPECT_EQ(1, o.status) << "[" << arguments << "]";
        EXPECT_EQ("", o.out) << "[" << arguments << "]";
        EXPECT_EQ("kest-mkdemo: give one directory to write the demo world into: kest-mkdemo DIR (see --help)\n",
                  o.err)
            << "[" << arguments << "]";
    }
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(name == "stdout" || name == "stderr") << name;
    }
}

// The world written, and one line saying where and how to try it, with
// whole paths that work from any directory (quoted where a shell needs it).
TEST_F(ProgramOptions, MkdemoTakesADirectoryWithADashBehindAPathAndSaysHowToUseIt) {
    const Outcome o = run(KEST_MKDEMO_BIN, "./-world");
    ASSERT_EQ(0, o.status) << o.err;
    EXPECT_TRUE(fs::is_directory(dir / "-world" / "disk" / "datadisk"));
    EXPECT_TRUE(fs::is_directory(dir / "-world" / "c" / "KEST"));
    const std::string world = fs::canonical(dir / "-world").string();
    EXPECT_EQ("Wrote a demo world in " + world + ". Try the installer in it: cd " + world +
                  "/disk && KEST_DRIVE_C=" + world + "/c kest-install\n",
              o.out);
    EXPECT_EQ("", o.err);

    const Outcome spaced = run(KEST_MKDEMO_BIN, "\"it's a world\"");
    ASSERT_EQ(0, spaced.status) << spaced.err;
    const std::string quoted = "'" + fs::canonical(dir).string() + "/it'\\''s a world";
    EXPECT_EQ("Wrote a demo world in " + quoted + "'. Try the installer in it: cd " + quoted +
                  "/disk' && KEST_DRIVE_C=" + quoted + "/c' kest-install\n",
              spaced.out);
}

// Every program names itself at the start of each line it writes on stderr,
// the lines of the file layer and the settings they share included, and the
// batch host's entries, reports and summary too.
TEST_F(ProgramOptions, EveryLineOnStderrStartsWithTheProgramsName) {
    const std::string here = dir.string();
    ASSERT_EQ(0, run(KEST_MKDEMO_BIN, "world").status);
    // A DOSBox configuration whose drive C: is no directory: the shared
    // configuration reader says so.
    fs::create_directories(dir / "conf");
    std::ofstream(dir / "conf" / "dosbox.conf") << "[autoexec]\nmount C " << here << "/nowhere\n";
    fs::create_directories(dir / "empty");
    const std::string quiet = "env -i PATH=/usr/bin:/bin HOME='" + here + "' XDG_STATE_HOME='" + here +
                              "/state' XDG_CONFIG_HOME='" + here + "/config' KEST_MEDIA_ROOTS='" + here +
                              "/empty' LANG=C ";
    const std::string drive_c = "KEST_DRIVE_C='" + here + "/world/c' ";
    // A display, even one that does not answer, brings in the desktop's
    // libraries (D-Bus), whose leftovers a leak check would blame on the
    // installer.
    const std::string unanswered_display = "DISPLAY=:4242 ASAN_OPTIONS=detect_leaks=0 ";
    const std::string install = std::string(KEST_INSTALL_BIN);
    const std::string restore = std::string(KEST_RESTORE_BIN);
    struct Case {
        const char* what;
        const char* name;
        std::string command;
        int status;
    };
    const Case cases[] = {
        {"a mistyped option", "kest-install", quiet + install + " -version", 2},
        {"a refused host", "kest-install", quiet + "KEST_HOST=bogus " + install, 2},
        {"a drive that is no directory", "kest-install", quiet + "KEST_DRIVE_C=/nonexistent " + install, 2},
        {"no data disk anywhere", "kest-install", "cd empty && " + quiet + "KEST_HOST=batch " + install, 255},
        {"a batch run without backups", "kest-install",
         "cd world/disk && " + quiet + drive_c + "KEST_HOST=batch " + install + " -N", 0},
        {"a batch run stopped by a write error", "kest-install",
         "cd world/disk && " + quiet + drive_c +
             "KEST_HOST=batch KEST_FAULTS='write:*/KEST/DATA/GAME39.DAT:EACCES' " + install,
         1},
        {"the headless host without a script", "kest-install",
         "cd world/disk && " + quiet + drive_c + "KEST_HOST=headless " + install, 3},
        {"a damaged disk image", "kest-install", quiet + "KEST_DISK='" + here + "/conf/dosbox.conf' " + install,
         2},
        {"the window without a display", "kest-install",
         "cd world/disk && " + quiet + drive_c + "KEST_HOST=sdl " + install, 2},
        {"a refused window setting", "kest-install",
         "cd world/disk && " + quiet + drive_c + "KEST_HOST=sdl KEST_SCALE=huge " + unanswered_display + install,
         2},
        // The line goes into a message box too, as no terminal is attached,
        // and the box's helper must not speak on its own.
        {"a display that cannot be opened", "kest-install",
         "cd world/disk && " + quiet + drive_c + "KEST_HOST=sdl " + unanswered_display + install, 2},
        {"the drive of a DOSBox configuration", "kest-restore", "cd conf && " + quiet + restore + " 'C:\\KEST'",
         1},
        {"a mistyped option", "kest-restore", quiet + restore + " --bogus", 2},
        {"no such directory", "kest-restore", quiet + restore + " /nonexistent/KEST", 1},
        {"a damaged disk image", "kest-restore",
         quiet + drive_c + "KEST_DISK='" + here + "/conf/dosbox.conf' " + restore + " --remove-added 'C:\\KEST'",
         2},
        {"an unreadable file", "kest-rnc", std::string(KEST_RNC_BIN) + " info /nonexistent", 1},
        {"a file that is not packed", "kest-rnc", std::string(KEST_RNC_BIN) + " info conf/dosbox.conf", 1},
        {"no directory", "kest-mkdemo", std::string(KEST_MKDEMO_BIN), 1},
        {"a place it cannot write", "kest-mkdemo", std::string(KEST_MKDEMO_BIN) + " /proc/version/world", 1},
    };
    for (const Case& c : cases) {
        const Outcome o = run("", c.command);
        EXPECT_EQ(c.status, o.status) << c.name << ", " << c.what << ":\n" << o.err;
        EXPECT_FALSE(o.err.empty()) << c.name << ", " << c.what;
        std::istringstream lines(o.err);
        for (std::string line; std::getline(lines, line);)
            EXPECT_TRUE(line.starts_with(std::string(c.name) + ": ")) << c.name << ", " << c.what << ": " << line;
    }
}

}  // namespace
