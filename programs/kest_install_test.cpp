// SPDX-License-Identifier: GPL-2.0-or-later
// The outside of kest-install, run as a user runs it: options and paths on
// the command line, refused settings, no display, the data disk and the
// game's drive found without help, and failures put in front of a person
// who started it from a desktop menu (through the message box's test seam).
#include <fcntl.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "kest_version.h"
#include "testing/program_run.h"
#include "tools/mkdemo/demo_world.h"

namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

size_t lines_in(const std::string& text) {
    return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
}

struct Outcome {
    int status;
    std::string out, err, box;  // box: what the message box would have shown
};

const char* const INSTALL_SCRIPT =
    "key ENTER\nuntil STATE_PATH_ENTRY\nwait 1\nkey ENTER\nuntil STATE_FINISHED\nkey ESC\n";

class KestInstall : public testing::Test {
protected:
    fs::path dir, world, home, media;

    void SetUp() override {
        dir = fs::path(testing::TempDir()) / ("kest_install_" + std::to_string(getpid()) + "_" +
                                              testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        world = dir / "world";
        home = dir / "home";
        media = dir / "media";
        fs::create_directories(home);
        fs::create_directories(media);
        ASSERT_EQ(make_demo_world(world.c_str()), 0);
    }
    void TearDown() override {
        if (!HasFailure()) fs::remove_all(dir);
    }

    fs::path disk() const { return world / "disk"; }
    std::string drive_c() const { return "KEST_DRIVE_C=" + (world / "c").string(); }
    std::string script(const std::string& text) const {
        std::ofstream(dir / "script.txt") << text;
        return "KEST_SCRIPT=" + (dir / "script.txt").string();
    }

    // Runs kest-install in `cwd` with only these settings beside a fake home,
    // its own mount points and the message box's seam; stderr is a file (no
    // terminal), or a terminal of its own with on_terminal.
    Outcome run(const Strings& args, const Strings& settings, const fs::path& cwd, bool on_terminal = false) {
        Strings env = {"PATH=/usr/bin:/bin", "HOME=" + home.string(), "USER=kest-test",
                       "KEST_MEDIA_ROOTS=" + media.string(),
                       "KEST_TEST_MESSAGE_BOX=" + (dir / "box.txt").string()};
        for (const char* keep : {"UBSAN_OPTIONS", "LSAN_OPTIONS"})
            if (const char* v = std::getenv(keep)) env.push_back(std::string(keep) + "=" + v);
        // A display, even one that does not answer, brings in the desktop's
        // libraries (D-Bus), whose leftovers a leak check would blame on the
        // installer; the runs without one keep the check.
        std::string asan = std::getenv("ASAN_OPTIONS") != nullptr ? std::getenv("ASAN_OPTIONS") : "";
        for (const std::string& s : settings)
            if (s.rfind("DISPLAY=", 0) == 0) asan += std::string(asan.empty() ? "" : ":") + "detect_leaks=0";
        if (!asan.empty()) env.push_back("ASAN_OPTIONS=" + asan);
        for (const std::string& s : settings) {
            const std::string name = s.substr(0, s.find('=') + 1);
            env.erase(std::remove_if(env.begin(), env.end(),
                                     [&](const std::string& e) { return e.rfind(name, 0) == 0; }),
                      env.end());
            env.push_back(s);
        }
        Strings argv = {KEST_INSTALL_BIN};
        argv.insert(argv.end(), args.begin(), args.end());
        fs::remove(dir / "box.txt");
        int master = -1;
        std::string terminal;
        if (on_terminal) {
            master = posix_openpt(O_RDWR | O_NOCTTY);
            EXPECT_GE(master, 0);
            EXPECT_EQ(grantpt(master), 0);
            EXPECT_EQ(unlockpt(master), 0);
            terminal = ptsname(master);
        }
        const pid_t pid = start_program({argv, env, cwd, dir / "out",
                                         on_terminal ? fs::path(terminal) : dir / "err"});
        Outcome o{};
        std::string said;
        if (master >= 0) {
            char buf[4096];
            ssize_t got;
            // The child's end closes when it exits; reading keeps the terminal from filling.
            while ((got = read(master, buf, sizeof buf)) > 0) said.append(buf, static_cast<size_t>(got));
            close(master);
        }
        o.status = wait_program(pid);
        o.out = file_text(dir / "out");
        o.err = on_terminal ? said : file_text(dir / "err");
        o.box = file_text(dir / "box.txt");
        return o;
    }
};

// ---- the command line --------------------------------------------------------

TEST_F(KestInstall, HelpAndVersionAnywhereAnswerWithoutStartingTheInstaller) {
    const std::string version = std::string("kest-install ") + kest_version + "\n";
    const struct {
        Strings args;
        bool help;
    } cases[] = {{{"--help"}, true},     {{"-h"}, true},  {{"-n", "--help"}, true},
                 {{"--version"}, false}, {{"-V"}, false}, {{"/N", "--version"}, false}};
    for (const auto& c : cases) {
        const Outcome o = run(c.args, {drive_c(), script(INSTALL_SCRIPT)}, disk());
        EXPECT_EQ(o.status, 0) << c.args.back();
        if (c.help) {
            EXPECT_EQ(o.out.rfind("usage: kest-install [-N | /N] [DISK]\n", 0), 0u) << o.out;
            for (const char* named : {"KEST_DISK", "KEST_DRIVE_", "-N", "255", "kest-install(6)"})
                EXPECT_NE(o.out.find(named), std::string::npos) << named;
        } else {
            EXPECT_EQ(o.out, version);
        }
        EXPECT_EQ(o.err, "");
    }
    // The game is as it was: no installation, no backups.
    EXPECT_FALSE(fs::exists(world / "c" / "KEST" / "BACK_KES"));
}

// A typo of an option never turns the backups off, and nothing names a data
// disk that is no data disk: one line, status 2, the game untouched.
TEST_F(KestInstall, UnknownOptionsAndWordsThatNameNoDataDiskAreRefusedWithOneLine) {
    const fs::path game = world / "c" / "KEST";
    const std::string main_exe = file_text(game / "MAIN.EXE");
    const std::string options =
        " (options: -N, -h or --help, -V or --version, --verify, --dry-run; any other argument names the data disk: its "
        "directory, a disk image or an archive)\n";
    const std::string game_file = (game / "MAIN.EXE").string();
    const struct {
        Strings args;
        std::string line;
    } cases[] = {
        {{"-version"}, "kest-install: -version: unknown option" + options},
        {{"-noconfirm"}, "kest-install: -noconfirm: unknown option" + options},
        {{"-xn"}, "kest-install: -xn: unknown option" + options},
        {{"-"}, "kest-install: -: unknown option" + options},
        {{"/N", "--nobackup"}, "kest-install: --nobackup: unknown option" + options},
        {{"foo"}, "kest-install: foo: no such file or directory" + options},
        {{"N"}, "kest-install: N: no such file or directory" + options},
        {{disk().string(), "--x"}, "kest-install: --x: unknown option" + options},
        {{disk().string(), "../disk"},
         "kest-install: ../disk: a second data disk, after " + disk().string() + "; give one" + options},
        {{game.string()},
         "kest-install: " + game.string() +
             ": no data disk there (it holds no datadisk/): give the directory that holds data/ and datadisk/\n"},
        {{world.string()},
         "kest-install: " + world.string() +
             ": no data disk there (it holds neither data/ nor datadisk/): give the directory that holds data/ "
             "and datadisk/\n"},
        {{game_file},
         "kest-install: " + game_file +
             ": not a disk image or archive (no FAT boot sector, ISO 9660 volume, zip archive or cue sheet)\n"},
    };
    for (const auto& c : cases) {
        for (const char* host : {"KEST_HOST=batch", "KEST_HOST=headless"}) {
            const Outcome o = run(c.args, {drive_c(), host, script(INSTALL_SCRIPT)}, disk());
            EXPECT_EQ(o.status, 2) << c.args.back();
            EXPECT_EQ(o.err, c.line);
            EXPECT_EQ(o.out, "") << "the installer did not start";
        }
    }
    EXPECT_FALSE(fs::exists(game / "BACK_KES"));
    EXPECT_EQ(file_text(game / "MAIN.EXE"), main_exe);
}

// The data disk as the argument, relative or absolute, wins over KEST_DISK;
// the run is as if started there. A path that holds an N is no switch.
TEST_F(KestInstall, TheDataDiskGivenAsTheArgumentIsEntered) {
    ASSERT_NE(disk().string().find_first_of("nN"), std::string::npos);
    for (const std::string& given : {disk().string(), fs::relative(disk(), home).string()}) {
        fs::remove_all(world);
        ASSERT_EQ(make_demo_world(world.c_str()), 0);
        const fs::path trace = dir / "trace";
        const Outcome o = run({given},
                              {"KEST_DISK=" + (dir / "missing").string(), drive_c(), script(INSTALL_SCRIPT),
                               "KEST_TRACE=" + trace.string()},
                              home);
        ASSERT_EQ(o.status, 0) << o.err;
        EXPECT_EQ(o.err, "");
        EXPECT_NE(file_text(trace).find("end complete 1 cwd " + (world / "c" / "KEST").string() + "\n"),
                  std::string::npos);
        EXPECT_TRUE(fs::exists(world / "c" / "KEST" / "restkes.bat")) << "backups on";
    }
}

// A DOS switch is still one, "/" alone too, and a /N that is no host file;
// when the backups are off, stderr says so.
TEST_F(KestInstall, TheDosSwitchStaysAndTheBackupsOffAreSaid) {
    ASSERT_FALSE(fs::exists("/N"));
    const std::string off =
        "kest-install: backups are off (switch N): the game's replaced files are not saved "
        "and no restkes.bat is written\n";
    const struct {
        Strings args;
        bool backups;
    } cases[] = {{{"/N"}, false}, {{"/nobackup"}, false}, {{"-N"}, false}, {{"-n"}, false},
                 {{"/"}, true},   {{"/x"}, true},         {{}, true}};
    for (const auto& c : cases) {
        const Outcome o = run(c.args, {drive_c(), script("key ESC\n")}, disk());
        EXPECT_EQ(o.status, 0) << o.err;
        EXPECT_EQ(o.err, c.backups ? "" : off);
    }
}

// ---- set-up errors before the screens ---------------------------------------

TEST_F(KestInstall, ADriveThatIsNoDirectoryIsRefusedBeforeTheConsoleChecks) {
    const Outcome o = run({}, {"KEST_DRIVE_C=" + (world / "c" / "nope").string(), script("key ESC\n")}, disk());
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.err, "kest-install: KEST_DRIVE_C=" + (world / "c" / "nope").string() + ": no such directory\n");
    EXPECT_EQ(o.out, "");
}

// The console checks come first and keep their lines; the program stops
// where its screens would open.
TEST_F(KestInstall, WithoutADisplayOrAScriptTheProgramStopsAtItsScreens) {
    const std::string no_display =
        "kest-install: no display (neither DISPLAY nor WAYLAND_DISPLAY is set): start it on a desktop, "
        "give it an input script (KEST_SCRIPT), or KEST_HOST=batch for an unattended installation\n";
    Outcome o = run({}, {drive_c(), "KEST_TRACE=" + (dir / "trace").string()}, disk());
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.out, "\n Loading Data Files...\n");
    EXPECT_EQ(o.err, no_display);
    EXPECT_EQ(file_text(dir / "trace"), "");

    o = run({}, {drive_c()}, home);  // no data files here: they are said first
    EXPECT_EQ(o.status, 255);
    EXPECT_NE(o.out.find("4 error(s) found"), std::string::npos);

    o = run({}, {drive_c(), "KEST_HOST=headless"}, disk());  // no script was given to run out
    EXPECT_EQ(o.status, 3);
    EXPECT_EQ(o.err, "kest-install: the headless host has no input script (KEST_SCRIPT) to answer its screens\n");
}

TEST_F(KestInstall, WithoutADriveCOneLineSaysHowToGiveOne) {
    const Outcome o = run({}, {script("key ESC\n")}, disk());
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.err,
              "kest-install: there is no drive C: set KEST_DRIVE_C to the directory that stands for it, "
              "or mount C in your DOSBox configuration\n");
    EXPECT_EQ(o.box, "") << "a script runs where no one reads a box";
}

// ---- the data disk and the game's drive, found -------------------------------

TEST_F(KestInstall, KestDiskStartsTheInstallerThere) {
    const fs::path trace = dir / "trace";
    const Outcome o = run({},
                          {"KEST_DISK=" + disk().string(), drive_c(), script(INSTALL_SCRIPT),
                           "KEST_TRACE=" + trace.string()},
                          home);
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.err, "");
    EXPECT_NE(file_text(trace).find("end complete 1 cwd " + (world / "c" / "KEST").string() + "\n"),
              std::string::npos);
    EXPECT_TRUE(fs::exists(world / "c" / "KEST" / "restkes.bat"));

    // "~/" is the home, as in a shell.
    fs::remove_all(world / "c" / "KEST");
    ASSERT_EQ(make_demo_world((dir / "again").c_str()), 0);
    fs::rename(dir / "again" / "c" / "KEST", world / "c" / "KEST");
    fs::create_directory_symlink(disk(), home / "the disk");
    ASSERT_EQ(run({}, {"KEST_DISK=~/the disk", drive_c(), script(INSTALL_SCRIPT)}, dir).status, 0);
    EXPECT_TRUE(fs::exists(world / "c" / "KEST" / "restkes.bat"));

    for (const std::string& bad : {(dir / "missing").string(), (disk() / "data" / "mtit.dat").string(),
                                   (world / "c" / "KEST").string(), std::string()}) {
        const Outcome refused = run({}, {"KEST_DISK=" + bad, drive_c(), script(INSTALL_SCRIPT)}, home);
        EXPECT_EQ(refused.status, 2);
        EXPECT_EQ(refused.err.rfind("kest-install: KEST_DISK=" + bad + ": ", 0), 0u) << refused.err;
        EXPECT_EQ(lines_in(refused.err), 1u);
    }
}

// The disk as a desktop mounts it, two levels down, its names in capitals.
TEST_F(KestInstall, TheOneDataDiskUnderTheMountPointsIsFoundAndUsed) {
    const fs::path mounted = media / "kest-test" / "KESTRAVOL";
    fs::create_directories(mounted);
    fs::rename(disk() / "data", mounted / "DATA");
    fs::rename(disk() / "datadisk", mounted / "DataDisk");
    const fs::path trace = dir / "trace";
    Outcome o = run({}, {drive_c(), script(INSTALL_SCRIPT), "KEST_TRACE=" + trace.string()}, home);
    ASSERT_EQ(o.status, 0) << o.err;
    const std::string found = "kest-install: data disk found in " + mounted.string() +
                              " (to choose another, give its directory as the argument or set "
                              "KEST_DISK=/path/to/disk)\n";
    EXPECT_EQ(o.err, found);
    EXPECT_NE(file_text(trace).find("end complete 1"), std::string::npos);

    // Started in the game's own folder, which has a DATA/ of its own: the
    // search goes on, as from anywhere else.
    fs::remove_all(world / "c" / "KEST");
    ASSERT_EQ(make_demo_world((dir / "again").c_str()), 0);
    fs::rename(dir / "again" / "c" / "KEST", world / "c" / "KEST");
    o = run({}, {drive_c(), script(INSTALL_SCRIPT)}, world / "c" / "KEST");
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.err, found);

    // Two: neither is taken, both are named. Directories without the
    // installer's files are no candidate.
    const fs::path second = media / "cdrom";
    fs::copy(mounted, second, fs::copy_options::recursive);
    fs::create_directories(media / "empty" / "data");
    fs::create_directories(media / "empty" / "datadisk");
    o = run({}, {drive_c(), script(INSTALL_SCRIPT)}, home);
    EXPECT_EQ(o.status, 255);
    EXPECT_NE(o.out.find("4 error(s) found cannot run INSTALL"), std::string::npos);
    EXPECT_EQ(o.err, "kest-install: 2 data disks found (" + second.string() + " and " + mounted.string() +
                         "): to choose one, give its directory as the argument or set KEST_DISK=/path/to/disk\n");

    // None: the four lines of the missing files, and the places looked at.
    fs::remove_all(media);
    fs::create_directories(media);
    o = run({}, {drive_c(), script(INSTALL_SCRIPT)}, world / "c" / "KEST");
    EXPECT_EQ(o.status, 255);
    EXPECT_NE(o.out.find("4 error(s) found cannot run INSTALL"), std::string::npos);
    EXPECT_EQ(o.err, "kest-install: no data disk in " + (world / "c" / "KEST").string() +
                         " (it holds no datadisk/), nor under " + media.string() +
                         ": start the installer in the directory that holds data/ and datadisk/, "
                         "or give its directory as the argument or set KEST_DISK=/path/to/disk\n");
}

TEST_F(KestInstall, DriveCFromTheDosboxConfigurationOfTheHome) {
    const fs::path conf = home / ".config" / "dosbox" / "dosbox-staging.conf";
    fs::create_directories(conf.parent_path());
    fs::rename(world / "c", home / "dos games");
    std::ofstream(conf) << "[sdl]\nfullscreen = true\n\n[autoexec]\n# drives\nmount c \"~/dos games\"\nc:\n";
    const Outcome o = run({}, {script(INSTALL_SCRIPT)}, disk());
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.err, "kest-install: drive C: is " + (home / "dos games").string() + " (from " + conf.string() +
                         ", line 6)\n");
    EXPECT_TRUE(fs::exists(home / "dos games" / "KEST" / "restkes.bat"));
}

// ---- the cause beside a report screen ------------------------------------------

// Each report keeps its screen text; one more line names the host place and
// the system's reason, on the batch host and on one with screens alike.
TEST_F(KestInstall, AReportScreenIsFollowedByItsHostPathAndCause) {
    const fs::path game = world / "c" / "KEST";
    const fs::path conf = home / ".config" / "dosbox" / "dosbox-staging.conf";
    fs::create_directories(conf.parent_path());
    std::ofstream(conf) << "[autoexec]\nmount c \"" << world.string() << "\"\n";
    const struct {
        Strings settings;
        std::string report, cause;
    } cases[] = {
        {{"KEST_DRIVE_C=" + world.string()},
         "THE PATH ENTERED IS INCORRECT !",
         "kest-install: C:\\KEST is " + (world / "KEST").string() + ", no such directory; drive C: is " +
             world.string() + " (from the environment, KEST_DRIVE_C)"},
        {{},
         "THE PATH ENTERED IS INCORRECT !",
         "kest-install: C:\\KEST is " + (world / "KEST").string() + ", no such directory; drive C: is " +
             world.string() + " (from " + conf.string() + ", line 2)"},
        {{drive_c(), "KEST_FAULTS=mkdir:*/SAVE2:EACCES"},
         "CANNOT CREATE DIRECTORY",
         "kest-install: " + (game / "SAVE2").string() + ": Permission denied"},
        {{drive_c(), "KEST_FAULTS=write:*/DATA/MMULTI.DAT:EIO"},
         "ERROR WHEN WRITING FILE datadisk\\MMULTI.DAT",
         "kest-install: " + (game / "DATA" / "MMULTI.DAT").string() + ": Input/output error"},
        {{drive_c(), "KEST_FAULTS=create:*/KEST/MAIN.EXE:EROFS"},
         "HARD DRIVE C: IS PROTECTED !!",
         "kest-install: " + (game / "MAIN.EXE").string() + ": Read-only file system"},
        {{drive_c(), "KEST_FAULTS=space:*/KEST/*:0"},
         "YOU HAVE DONT HAVE ENOUGH DISK SPACE",
         // What is needed is the size of what was written first, the restore script.
         "kest-install: too little room on the disk of " + game.string() + ": "},
    };
    for (const auto& c : cases) {
        Strings batch = c.settings;
        batch.push_back("KEST_HOST=batch");
        const Outcome o = run({}, batch, disk());
        EXPECT_EQ(o.status, 1) << o.err;
        const size_t report = o.err.find(c.report + "\n");
        ASSERT_NE(report, std::string::npos) << o.err;
        const size_t after = report + c.report.size() + 1;
        const std::string cause = o.err.substr(after, o.err.find('\n', after) - after);
        if (c.cause.ends_with(": ")) {
            EXPECT_TRUE(cause.starts_with(c.cause)) << o.err;
            EXPECT_TRUE(cause.ends_with(" bytes needed, 0 bytes free")) << o.err;
        } else {
            EXPECT_EQ(cause, c.cause) << o.err;
        }
    }
    // A host with screens says it too, when the report first shows.
    Strings headless = cases[0].settings;
    headless.push_back(
        script("key ENTER\nuntil STATE_PATH_ENTRY\nwait 1\nkey ENTER\nuntil STATE_ASK_AGAIN\nkey N\n"));
    const Outcome o = run({}, headless, disk());
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.err, cases[0].cause + "\n");
}

// ---- a start from a desktop menu, without a terminal --------------------------

TEST_F(KestInstall, AFailureBeforeTheScreensIsAlsoShownInAMessageBox) {
    const std::string display = "DISPLAY=:65000";  // named, but no server: the window cannot open
    const struct {
        Strings args;
        Strings settings;
        fs::path cwd;
        int status;
    } cases[] = {
        {{}, {display, drive_c()}, home, 255},                    // no data disk here
        {{}, {display, drive_c(), "KEST_MOUSE=2"}, disk(), 2},    // a refused setting
        {{}, {display, "KEST_DRIVE_C=/no/such/dir"}, disk(), 2},  // a drive that is not there
        {{"--install"}, {display, drive_c()}, disk(), 2},         // a refused argument
    };
    for (const auto& c : cases) {
        const Outcome o = run(c.args, c.settings, c.cwd);
        EXPECT_EQ(o.status, c.status) << o.err;
        // The box holds what the terminal would have shown, without the blank lines around it.
        std::string said = o.out + o.err;
        said.erase(0, said.find_first_not_of(" \n"));
        said.erase(said.find_last_not_of(" \n") + 1);
        EXPECT_EQ(o.box, said + "\n--\n");
        if (c.status == 255) {
            EXPECT_NE(o.box.find("data\\mtit.dat not found"), std::string::npos);
            EXPECT_NE(o.box.find("KEST_DISK"), std::string::npos);
        }
    }
    // With a terminal, without a display or where a script runs, no box.
    EXPECT_EQ(run({}, {display, drive_c()}, home, true).box, "");
    EXPECT_EQ(run({}, {drive_c()}, home).box, "");
    EXPECT_EQ(run({}, {display, drive_c(), script("key ESC\n")}, home).box, "");
}

}  // namespace
