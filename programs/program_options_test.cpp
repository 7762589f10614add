// SPDX-License-Identifier: GPL-2.0-or-later
// --help and --version of the tools, and kest-mkdemo's refusal of options.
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
        EXPECT_EQ("usage: kest-mkdemo DIR (see --help)\n", o.err) << "[" << arguments << "]";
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

}  // namespace
