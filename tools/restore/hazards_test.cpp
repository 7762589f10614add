// SPDX-License-Identifier: GPL-2.0-or-later
// kest-install and kest-restore against what a real file system holds: links
// that lead out of the game, files that are no files, two runs at once, and
// second runs into an installed game.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <functional>

#include "host/record/record_file.h"
#include "testing/restore_fixture.h"

namespace {

class Hazards : public RestoreTest {
protected:
    fs::path outside() const { return dir / "outside"; }
    fs::path game() const { return c / "KEST"; }

    // A fresh drive C:, record and outside world, for each case of a table.
    void fresh() {
        std::error_code ec;
        fs::remove_all(c, ec);
        fs::remove_all(state(), ec);
        fs::remove_all(outside(), ec);
        fs::copy(shared_world() / "c", c, fs::copy_options::recursive);
        fs::create_directories(outside());
        write_text(outside() / "victim", "someone else's file\n");
    }

    RunResult batch(const std::string& tag, const std::string& settings = "") {
        extra_env = "KEST_HOST=batch " + settings;
        RunResult r = run("", {}, tag);
        extra_env.clear();
        return r;
    }

    std::string record_of_game() const {
        char canonical[PATH_MAX];
        EXPECT_NE(nullptr, realpath(game().c_str(), canonical));
        return (state() / "kest-install" / record_file_name(canonical)).string();
    }
};

struct LinkCase {
    const char* name;
    std::function<void(const fs::path& game, const fs::path& out)> make;
    int install_status;  // batch: 0 complete, 1 stopped on the error
};

TEST_F(Hazards, LinksThatLeadOutOfTheGameLeaveEverythingThereAlone) {
    const auto link = [](const fs::path& target, const fs::path& at) { fs::create_symlink(target, at); };
    const LinkCase cases[] = {
        {"a game file to a file outside",
         [&](const fs::path& g, const fs::path& o) {
             fs::copy_file(g / "MAIN.EXE", o / "MAIN.EXE");
             fs::remove(g / "MAIN.EXE");
             link(o / "MAIN.EXE", g / "MAIN.EXE");
         },
         1},
        {"the script to a file outside",
         [&](const fs::path& g, const fs::path& o) { link(o / "victim", g / "restkes.bat"); }, 0},
        {"the script to nothing outside",
         [&](const fs::path& g, const fs::path& o) { link(o / "made", g / "restkes.bat"); }, 0},
        {"BACK_KES to a directory outside that holds a MAIN.EXE",
         [&](const fs::path& g, const fs::path& o) {
             fs::create_directories(o / "saved");
             write_text(o / "saved" / "MAIN.EXE", "not the game's\n");
             link(o / "saved", g / "BACK_KES");
         },
         1},
        {"BACK_KES to an empty directory outside",
         [&](const fs::path& g, const fs::path& o) {
             fs::create_directories(o / "saved");
             link(o / "saved", g / "BACK_KES");
         },
         1},
        {"DATA to a directory outside",
         [&](const fs::path& g, const fs::path& o) {
             fs::rename(g / "DATA", o / "DATA");
             link(o / "DATA", g / "DATA");
         },
         1},
        {"MAIN.EXE and BACK_KES as absolute links that stay inside",
         [&](const fs::path& g, const fs::path&) {
             fs::create_directories(g / "REAL" / "SAVED");
             fs::rename(g / "MAIN.EXE", g / "REAL" / "MAIN.EXE");
             link(g / "REAL" / "MAIN.EXE", g / "MAIN.EXE");
             link(g / "REAL" / "SAVED", g / "BACK_KES");
         },
         0},
        {"the backup's temporary file to nothing outside",
         [&](const fs::path& g, const fs::path& o) {
             fs::create_directories(g / "BACK_KES");
             link(o / "made", g / "BACK_KES" / "BACKUP.TMP");
         },
         0},
    };
    for (const LinkCase& k : cases) {
        SCOPED_TRACE(k.name);
        fresh();
        k.make(game(), outside());
        const Tree there = snapshot(outside());
        const RunResult r = batch("install");
        EXPECT_EQ(k.install_status, r.status) << r.err;
        EXPECT_EQ("", tree_difference(there, snapshot(outside())));
        if (k.install_status != 0) {
            EXPECT_NE(std::string::npos, r.err.find("leads outside")) << r.err;
        }
        const ToolRun back = restore({"--remove-added"});
        EXPECT_EQ("", tree_difference(there, snapshot(outside()))) << back.out << back.err;
        EXPECT_EQ("", originals_differ()) << back.out << back.err;
    }
}

TEST_F(Hazards, KestRestoreWritesNothingThroughALinkLeftAtItsTemporaryName) {
    fresh();
    ASSERT_EQ(0, batch("install").status);
    fs::create_symlink(outside() / "made", game() / "MAIN.EXE.kest-restore");
    const ToolRun r = restore({});
    EXPECT_EQ(0, r.status) << r.err;
    EXPECT_FALSE(fs::exists(outside() / "made"));
    EXPECT_EQ("", originals_differ());
}

// C:\KEST itself may be a link to where the game really is.
TEST_F(Hazards, AGameFolderThatIsALinkStillInstallsAndRestores) {
    fresh();
    fs::rename(game(), outside() / "KEST");
    fs::create_symlink(outside() / "KEST", game());
    const RunResult r = batch("install");
    EXPECT_EQ(0, r.status) << r.err;
    EXPECT_TRUE(fs::exists(outside() / "KEST" / "BACK_KES" / "MAIN.EXE"));
    const ToolRun back = restore({"--remove-added"});
    EXPECT_EQ(0, back.status) << back.err;
    EXPECT_EQ("", tree_difference(snapshot(shared_world() / "c" / "KEST"), snapshot(outside() / "KEST")));
}

struct SpecialCase {
    const char* name;
    std::function<bool(const fs::path&)> make;  // false: cannot be made here
    const char* said;
};

TEST_F(Hazards, WhatIsNoRegularFileIsNeitherReadNorWritten) {
    const auto fifo = [](const fs::path& at) { return mkfifo(at.c_str(), 0644) == 0; };
    const SpecialCase cases[] = {
        {"a FIFO", fifo, "is a FIFO, not a regular file"},
        {"a socket",
         [](const fs::path& at) {
             const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
             sockaddr_un address{};
             address.sun_family = AF_UNIX;
             if (at.string().size() >= sizeof address.sun_path) return false;
             std::strcpy(address.sun_path, at.c_str());
             const bool made = bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
             close(fd);
             return made;
         },
         "is a socket, not a regular file"},
        {"a character device like /dev/zero",
         [](const fs::path& at) { return mknod(at.c_str(), S_IFCHR | 0666, makedev(1, 5)) == 0; },
         "is a character device, not a regular file"},
    };
    for (const SpecialCase& k : cases) {
        SCOPED_TRACE(k.name);
        fresh();
        fs::remove(game() / "MAIN.EXE");
        if (!k.make(game() / "MAIN.EXE")) {
            std::printf("skipped %s: it cannot be made here\n", k.name);
            continue;
        }
        const RunResult r = batch("install");
        EXPECT_EQ(1, r.status) << r.err;
        EXPECT_NE(std::string::npos, r.err.find(k.said)) << r.err;
        EXPECT_FALSE(fs::exists(game() / "BACK_KES" / "MAIN.EXE"));
        EXPECT_FALSE(fs::is_regular_file(fs::symlink_status(game() / "MAIN.EXE")));
    }
    // The record's own file: the installation goes on without a record.
    for (const bool dangling : {false, true}) {
        SCOPED_TRACE(dangling ? "the record as a link to nothing" : "the record as a FIFO");
        fresh();
        fs::create_directories(state() / "kest-install");
        const fs::path record = record_of_game();
        if (dangling) {
            fs::create_symlink(outside() / "made", record);
        } else {
            ASSERT_TRUE(fifo(record));
        }
        const RunResult r = batch("install");
        EXPECT_EQ(0, r.status) << r.err;
        EXPECT_NE(std::string::npos, r.err.find("the record of added files is not kept")) << r.err;
        EXPECT_FALSE(fs::exists(outside() / "made"));
        const ToolRun back = restore({"--remove-added"});
        EXPECT_EQ("", originals_differ()) << back.out << back.err;
    }
}

// ---- one run at a time

// Holds the game's folder as another run would, through `path`.
struct Holder {
    int fd;
    explicit Holder(const fs::path& path) : fd(open(path.c_str(), O_RDONLY | O_DIRECTORY)) {
        EXPECT_EQ(0, flock(fd, LOCK_EX | LOCK_NB));
    }
    ~Holder() { close(fd); }
};

TEST_F(Hazards, ASecondRunInTheSameFolderIsRefusedThroughEveryPathToIt) {
    fresh();
    fs::create_symlink(game(), dir / "alias");
    const Tree before = snapshot(c);
    const std::string pid = "(process " + std::to_string(getpid()) + ")";
    for (const fs::path& held : {game(), dir / "alias"}) {
        SCOPED_TRACE(held.string());
        const Holder holder(held);
        const RunResult r = batch("install");
        EXPECT_EQ(2, r.status) << r.err;
        EXPECT_NE(std::string::npos, r.err.find("another installation or restore is running in")) << r.err;
        EXPECT_NE(std::string::npos, r.err.find(pid)) << r.err;
        const RunResult by_host_path = batch("host-path", "KEST_PATH=" + quoted((dir / "alias").string()));
        EXPECT_EQ(2, by_host_path.status) << by_host_path.err;
        const ToolRun back = restore({"--remove-added"});
        EXPECT_EQ(2, back.status) << back.err;
        EXPECT_NE(std::string::npos, back.err.find("another installation or restore is running in")) << back.err;
        EXPECT_EQ("", tree_difference(before, snapshot(c)));
    }
    // A holder that died holds nothing.
    const pid_t child = fork();
    if (child == 0) {
        const int fd = open(game().c_str(), O_RDONLY | O_DIRECTORY);
        if (flock(fd, LOCK_EX) == 0) raise(SIGKILL);  // NOLINT(cert-err33-c): it does not return
        _exit(1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_EQ(0, batch("after").status);
}

// Two installations started together, one through C:\KEST and one through
// the folder's host path: one runs, the other is refused, nothing is lost.
TEST_F(Hazards, TwoInstallationsStartedTogetherLoseNothing) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        SCOPED_TRACE(attempt);
        fresh();
        extra_env = "KEST_HOST=batch";
        const std::string one = command(dir / "none", dir / "one.trace", "one");
        extra_env = "KEST_HOST=batch KEST_PATH=" + quoted(game().string());
        const std::string two = command(dir / "none", dir / "two.trace", "two");
        extra_env.clear();
        write_text(dir / "none", "");
        const std::string both = "cd " + quoted(disk.string()) + " || exit 1; " + one + " & p1=$!; " + two +
                                 " & p2=$!; wait $p1; echo $? >" + quoted((dir / "one.status").string()) +
                                 "; wait $p2; echo $? >" + quoted((dir / "two.status").string());
        ASSERT_EQ(0,
                  std::system(("bash -c " + quoted(both)).c_str()));  // NOLINT(cert-env33-c): the shell runs both
        const int a = status_in(read_text(dir / "one.status"));
        const int b = status_in(read_text(dir / "two.status"));
        EXPECT_TRUE((a == 0 && (b == 0 || b == 2)) || (a == 2 && b == 0)) << a << " " << b;
        const ToolRun back = restore({"--remove-added"});
        EXPECT_EQ(0, back.status) << back.out << back.err;
        EXPECT_EQ("", tree_difference(pristine(), snapshot(c)));
    }
}

// ---- second runs

TEST_F(Hazards, ASecondRunStoppedEarlyLeavesAScriptThatNamesEverySavedOriginal) {
    fresh();
    ASSERT_EQ(0, batch("first").status);
    const std::string script = read_text(game() / "restkes.bat");
    faults = "stat:*datadisk/RECONFIG.EXE:ENOENT";  // an early entry's file is missing from the disk
    EXPECT_EQ(1, batch("second").status);
    faults.clear();
    EXPECT_EQ(script, read_text(game() / "restkes.bat"));
    const ToolRun back = restore({"--remove-added"});
    EXPECT_EQ(0, back.status) << back.err;
    EXPECT_EQ("", tree_difference(pristine(), snapshot(c)));
}

// DOS's restkes.bat leaves BACK_KES; the game is patched; the data disk goes
// in again. The patched file is kept, and the first original stays the one
// a restore brings back.
TEST_F(Hazards, AFileChangedSinceTheFirstRunIsSavedBesideTheOriginal) {
    fresh();
    ASSERT_EQ(0, batch("first").status);
    ASSERT_EQ(0, restore({}).status);
    write_text(game() / "MAIN.EXE", "patched by the user\n");
    const RunResult r = batch("second");
    EXPECT_EQ(0, r.status) << r.err;
    EXPECT_NE(std::string::npos, r.err.find("kept as")) << r.err;
    EXPECT_EQ("patched by the user\n", read_text(game() / "BACK_KES" / "MAIN.EXE.~1"));
    EXPECT_EQ(read_bytes(shared_world() / "c" / "KEST" / "MAIN.EXE"),
              read_bytes(game() / "BACK_KES" / "MAIN.EXE"));
    EXPECT_EQ(std::string::npos, read_text(game() / "restkes.bat").find(".~1"));
    EXPECT_EQ(0, batch("third").status);  // saved once
    EXPECT_FALSE(fs::exists(game() / "BACK_KES" / "MAIN.EXE.~2"));
    const ToolRun back = restore({});
    EXPECT_EQ(0, back.status) << back.err;
    EXPECT_EQ("", originals_differ());
}

// What a first run killed mid-file leaves: an added file half written.
TEST_F(Hazards, AHalfWrittenAddedFileIsNeverSavedAsAnOriginal) {
    fresh();
    ASSERT_EQ(0, batch("first").status);
    const fs::path added = game() / "DATA" / "MISS39.DAT";
    const Bytes whole = read_bytes(added);
    write_bytes(added, Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(whole.size() / 2)));
    EXPECT_EQ(0, batch("second").status);
    EXPECT_FALSE(fs::exists(game() / "BACK_KES" / "MISS39.DAT"));
    EXPECT_EQ(whole, read_bytes(added));
    const ToolRun back = restore({"--remove-added"});
    EXPECT_EQ(0, back.status) << back.err;
    EXPECT_EQ("", tree_difference(pristine(), snapshot(c)));
}

// The record names every destination of a run before the first is written,
// so "added by an earlier run" alone proves nothing about what lies there
// now. Only what that run is known to have left (the recorded sum), or the
// data disk's own bytes, whole or cut short, is installed over unsaved.
struct EarlierAddedCase {
    const char* name;
    bool first_completes;  // else it stops at its first file, having recorded all
    std::function<void(const fs::path& added, const Bytes& disks)> leave;
    bool kept_aside;
};

TEST_F(Hazards, WhatLiesWhereAnEarlierRunAddedIsKeptUnlessItIsTheDataDisks) {
    fresh();
    ASSERT_EQ(0, batch("whole").status);
    const Bytes disks = read_bytes(game() / "DATA" / "MISS39.DAT");
    ASSERT_GT(disks.size(), 16u);
    const auto cut = [](const Bytes& b, size_t n) {
        return Bytes(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(n));
    };
    const EarlierAddedCase cases[] = {
        {"recorded but never written, then the user's file there", false,
         [](const fs::path& added, const Bytes&) { write_text(added, "the user's own file\n"); }, true},
        {"half written by a run killed there", false,
         [&](const fs::path& added, const Bytes& d) { write_bytes(added, cut(d, d.size() / 2)); }, false},
        {"created and killed before its first byte", false,
         [](const fs::path& added, const Bytes&) { write_bytes(added, {}); }, false},
        {"still as the earlier run installed it", true, [](const fs::path&, const Bytes&) {}, false},
        {"installed, then changed by the user", true,
         [](const fs::path& added, const Bytes&) { write_text(added, "edited after the install\n"); }, true},
    };
    for (const EarlierAddedCase& k : cases) {
        SCOPED_TRACE(k.name);
        fresh();
        if (!k.first_completes) faults = "stat:*datadisk/RECONFIG.EXE:ENOENT";
        ASSERT_EQ(k.first_completes ? 0 : 1, batch("first").status);
        faults.clear();
        const fs::path added = game() / "DATA" / "MISS39.DAT";
        k.leave(added, disks);
        const Bytes left = fs::exists(added) ? read_bytes(added) : Bytes{};
        // The preview says beforehand what the run does with it.
        args = {"--dry-run"};
        const RunResult dry = run("", {}, "dry");
        args.clear();
        EXPECT_EQ(0, dry.status) << dry.out << dry.err;
        const size_t at = dry.out.find("] DATA\\MISS39.DAT would be ");
        ASSERT_NE(std::string::npos, at) << dry.out;
        const std::string said = dry.out.substr(at, dry.out.find('\n', at) - at);
        EXPECT_EQ(k.kept_aside, said.find("kept first in BACK_KES under a name of its own") != std::string::npos)
            << said;
        EXPECT_EQ(std::string::npos, said.find("saved first")) << said;
        const RunResult second = batch("second");
        EXPECT_EQ(0, second.status) << second.err;
        EXPECT_EQ(disks, read_bytes(added));
        EXPECT_FALSE(fs::exists(game() / "BACK_KES" / "MISS39.DAT"));
        const std::string script = read_text(game() / "restkes.bat");
        EXPECT_EQ(std::string::npos, script.find("MISS39")) << script;
        EXPECT_EQ(std::string::npos, script.find(".~")) << script;
        const fs::path aside = game() / "BACK_KES" / "MISS39.DAT.~1";
        EXPECT_EQ(k.kept_aside, fs::exists(aside));
        EXPECT_EQ(k.kept_aside, second.err.find("MISS39.DAT is not known to be what an earlier installation left "
                                                "there: kept as") != std::string::npos)
            << second.err;
        if (k.kept_aside) {
            EXPECT_EQ(left, read_bytes(aside));
            EXPECT_EQ(0, batch("third").status);  // saved once
            EXPECT_FALSE(fs::exists(game() / "BACK_KES" / "MISS39.DAT.~2"));
        }
        // Restoring brings back the game's originals and nothing else.
        const ToolRun back = restore({});
        EXPECT_EQ(0, back.status) << back.out << back.err;
        EXPECT_EQ("", originals_differ());
        if (k.kept_aside) {
            EXPECT_EQ(left, read_bytes(aside));
        } else {
            const ToolRun all = restore({"--remove-added"}, "", "remove");
            EXPECT_EQ(0, all.status) << all.out << all.err;
            EXPECT_EQ("", tree_difference(pristine(), snapshot(c)));
        }
    }
}

// The script's first line names BACK_KES\*.DAT before BACK_KES is made. A
// run stopped in between saved nothing, and a restore has nothing to copy;
// a BACK_KES gone after originals were saved into it is a failure.
TEST_F(Hazards, AScriptLineIntoABackKesNeverMadeHasNothingToCopy) {
    struct Case {
        const char* name;
        const char* faults;  // for the installation
        bool remove_back_kes;
        int restore_status;
    };
    const Case cases[] = {
        {"stopped once the script's first line is in place", "flush:*/KEST:EIO:2", false, 0},
        {"complete, then BACK_KES removed by hand", "", true, 1},
        {"stopped at an early file, then BACK_KES removed by hand", "stat:*datadisk/GAME08.DAT:ENOENT", true, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        fresh();
        faults = k.faults;
        batch("install");
        faults.clear();
        ASSERT_TRUE(fs::exists(game() / "restkes.bat"));
        if (k.remove_back_kes) fs::remove_all(game() / "BACK_KES");
        ASSERT_FALSE(fs::exists(game() / "BACK_KES"));
        const ToolRun back = restore({});
        EXPECT_EQ(k.restore_status, back.status) << back.out << back.err;
        const bool noted = back.out.find("BACK_KES was never made, so nothing was saved there") !=
                           std::string::npos;
        EXPECT_EQ(k.restore_status == 0, noted) << back.out;
        if (k.restore_status != 0) continue;
        EXPECT_EQ("", originals_differ());
        EXPECT_EQ(0, batch("again").status);
        const ToolRun all = restore({"--remove-added"}, "", "remove");
        EXPECT_EQ(0, all.status) << all.out << all.err;
        EXPECT_EQ("", tree_difference(pristine(), snapshot(c)));
    }
}

TEST_F(Hazards, APathWithABlankIsQuotedInTheScriptAndRestored) {
    fresh();
    fs::create_directories(c / "MY GAMES");
    fs::rename(game(), c / "MY GAMES" / "KEST");
    const RunResult r = batch("install", "KEST_PATH='C:\\MY GAMES\\KEST'");
    EXPECT_EQ(0, r.status) << r.err;
    const std::string script = read_text(c / "MY GAMES" / "KEST" / "restkes.bat");
    EXPECT_EQ(0u, script.find("COPY \"C:\\MY GAMES\\KEST\\BACK_KES\\*.DAT\" \"C:\\MY GAMES\\KEST\\DATA\"\r\n\r\n"))
        << script;
    EXPECT_NE(
        std::string::npos,
        script.find("COPY \"C:\\MY GAMES\\KEST\\BACK_KES\\MAIN.EXE\"  \"C:\\MY GAMES\\KEST\\MAIN.EXE\"\r\n"));
    const ToolRun back = restore({"--remove-added", "C:\\MY GAMES\\KEST"});
    EXPECT_EQ(0, back.status) << back.out << back.err;
    EXPECT_EQ("", tree_difference(snapshot(shared_world() / "c" / "KEST"), snapshot(c / "MY GAMES" / "KEST")));
}

// ---- kest-restore stopped and started again

TEST_F(Hazards, KestRestoreRemovesNothingWhenAnOriginalCannotBePutBack) {
    fresh();
    ASSERT_EQ(0, batch("install").status);
    const ToolRun r = restore({"--remove-added"}, "KEST_FAULTS='rename:*MAIN.EXE.kest-restore:EACCES'");
    EXPECT_EQ(1, r.status);
    EXPECT_NE(std::string::npos, r.out.find("nothing is removed: not every original was restored")) << r.out;
    EXPECT_TRUE(fs::exists(game() / "DATA" / "MISS39.DAT"));
    EXPECT_TRUE(fs::exists(game() / "SAVE2"));
    const ToolRun again = restore({"--remove-added"}, "", "again");
    EXPECT_EQ(0, again.status) << again.err;
    EXPECT_EQ("", tree_difference(pristine(), snapshot(c)));
}

TEST_F(Hazards, AKestRestoreStoppedWhileItCleansUpIsFinishedByTheNextOne) {
    for (const char* fault : {"remove:*BACK_KES/GAME08.DAT:EIO", "remove:*BACK_KES:EIO"}) {
        SCOPED_TRACE(fault);
        fresh();
        ASSERT_EQ(0, batch("install").status);
        const ToolRun r = restore({"--remove-added"}, std::string("KEST_FAULTS='") + fault + "'");
        EXPECT_EQ(1, r.status) << r.out << r.err;
        const ToolRun again = restore({"--remove-added"}, "", "again");
        EXPECT_EQ(0, again.status) << again.out << again.err;
        EXPECT_EQ("", tree_difference(pristine(), snapshot(c)));
        EXPECT_TRUE(records().empty());
    }
}

// A stop signal that arrives before the first file: nothing is done, the
// status says which signal, and the next run does it all.
TEST_F(Hazards, KestRestoreStopsOnASignalAndARerunFinishes) {
    fresh();
    ASSERT_EQ(0, batch("install").status);
    const Tree installed = snapshot(c);
    for (const int number : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(number);
        // Blocked and pending when the program starts: it unblocks it once
        // its handler is in place.
        const std::string cmd = std::string("exec 2>") + quoted((dir / "signal.err").string()) + "; cd " +
                                quoted(disk.string()) + "; KEST_DRIVE_C=" + quoted(c.string()) +
                                " XDG_STATE_HOME=" + quoted(state().string()) + " exec " +
                                quoted(KEST_RESTORE_BIN) + " --remove-added >/dev/null";
        const pid_t child = fork();
        if (child == 0) {
            sigset_t set;
            sigemptyset(&set);
            sigaddset(&set, number);
            sigprocmask(SIG_BLOCK, &set, nullptr);
            if (raise(number) != 0) _exit(126);
            execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(128 + number, WEXITSTATUS(status));
        EXPECT_NE(std::string::npos, read_text(dir / "signal.err").find("stopped by signal"));
        EXPECT_EQ("", tree_difference(installed, snapshot(c)));
    }
    const ToolRun again = restore({"--remove-added"});
    EXPECT_EQ(0, again.status) << again.err;
    EXPECT_EQ("", tree_difference(pristine(), snapshot(c)));
}

// A stop signal that arrives in the middle of a file: the program is held
// (SIGSTOP, by the pause seam) at one step of one file, gets the signal, and
// goes on. The file in progress is finished or left as it was, nothing
// half-made stays, the status says which signal, and the next run finishes.
TEST_F(Hazards, KestRestoreStoppedInTheMiddleOfAFileFinishesOrUndoesIt) {
    struct Case {
        const char* pause;  // OP:GLOB of the step it is held at
        int signal;
    };
    const Case cases[] = {
        {"write:*/KEST/MAIN.EXE.kest-restore", SIGINT},   // the copy half written
        {"flush:*/KEST/MAIN.EXE.kest-restore", SIGTERM},  // written, not yet durable
        {"rename:*/KEST/MAIN.EXE.kest-restore", SIGHUP},  // complete, not yet in place
        {"remove:*/KEST/DATA/MISS39.DAT", SIGTERM},       // an added file being removed
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.pause);
        fresh();
        ASSERT_EQ(0, batch("install").status);
        const Tree installed = snapshot(c);
        const std::string cmd = std::string("exec 2>") + quoted((dir / "signal.err").string()) + "; cd " +
                                quoted(disk.string()) + "; KEST_DRIVE_C=" + quoted(c.string()) +
                                " XDG_STATE_HOME=" + quoted(state().string()) +
                                " KEST_TEST_PAUSE=" + quoted(k.pause) + " exec " + quoted(KEST_RESTORE_BIN) +
                                " --remove-added >/dev/null";
        const pid_t child = fork();
        if (child == 0) {
            execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        int status = 0;
        ASSERT_EQ(child, waitpid(child, &status, WUNTRACED));
        ASSERT_TRUE(WIFSTOPPED(status)) << "never reached " << k.pause;
        kill(child, k.signal);
        kill(child, SIGCONT);
        ASSERT_EQ(child, waitpid(child, &status, 0));
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(128 + k.signal, WEXITSTATUS(status));
        EXPECT_NE(std::string::npos, read_text(dir / "signal.err").find("stopped by signal"))
            << read_text(dir / "signal.err");
        // Each file is as installed or as before the installation; none half made.
        const Tree before = pristine();
        for (const auto& [name, content] : snapshot(c)) {
            const auto was = installed.find(name);
            const auto original = before.find(name);
            const bool as_installed = was != installed.end() && was->second == content;
            const bool as_before = original != before.end() && original->second == content;
            EXPECT_TRUE(as_installed || as_before) << name;
        }
        const ToolRun again = restore({"--remove-added"});
        EXPECT_EQ(0, again.status) << again.out << again.err;
        EXPECT_EQ("", tree_difference(pristine(), snapshot(c)));
    }
}

// A FAT image mounted through FUSE: a file system that finds MAIN.EXE under
// the name main.exe and keeps the case a name is given. Unmounted on the
// way out; empty `why` when it is in place.
std::string shell_word(const std::string& text) {
    std::string word = "'";
    for (char ch : text) word += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
    return word + "'";
}

struct CaseBlindVolume {
    fs::path image, point;
    bool mounted = false;
    std::string why;

    CaseBlindVolume(const fs::path& dir) : image(dir / "fat.img"), point(dir / "fat") {
        fs::create_directories(point);
        const std::string quiet = " >/dev/null 2>&1";
        // NOLINTBEGIN(cert-env33-c): the tools that make and mount the image
        if (std::system(("truncate -s 32M " + shell_word(image.string()) + quiet).c_str()) != 0 ||
            std::system(("mkfs.fat -F 16 " + shell_word(image.string()) + quiet).c_str()) != 0) {
            why = "mkfs.fat (dosfstools) cannot make a FAT image";
            return;
        }
        if (access("/dev/fuse", R_OK | W_OK) != 0) {
            why = "no /dev/fuse to mount it through";
            return;
        }
        mounted =
            std::system(("fusefat -o rw+ " + shell_word(image.string()) + " " + shell_word(point.string()) + quiet)
                            .c_str()) == 0;
        // NOLINTEND(cert-env33-c)
        if (!mounted) why = "fusefat cannot mount a FAT image here";
    }
    ~CaseBlindVolume() {
        if (!mounted) return;
        const std::string unmount = "fusermount -u " + shell_word(point.string());
        EXPECT_EQ(0, std::system(unmount.c_str()));  // NOLINT(cert-env33-c): the tool that unmounts it
    }
};

std::vector<std::string> listing(const fs::path& directory) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(directory)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The game's files were found as main.exe and data/map08.dat; a restore on
// a file system that ignores case puts the originals back under those names,
// not under the upper-case names the script writes.
TEST_F(Hazards, OnAFileSystemThatIgnoresCaseRestoredOriginalsKeepTheirNames) {
    fresh();
    fs::rename(game() / "MAIN.EXE", game() / "main.exe");
    fs::rename(game() / "DATA" / "MAP08.DAT", game() / "DATA" / "map08.dat");
    ASSERT_EQ(0, batch("install").status);
    ASSERT_TRUE(fs::exists(game() / "BACK_KES" / "MAIN.EXE"));
    ASSERT_TRUE(fs::exists(game() / "BACK_KES" / "MAP08.DAT"));
    const CaseBlindVolume volume(dir);
    if (!volume.mounted) GTEST_SKIP() << "no file system that ignores case: " << volume.why;
    const fs::path kest = volume.point / "KEST";
    // cp, for FAT keeps no modes: the library's copy fails to set them.
    const std::string copy = "cp -r " + shell_word(game().string()) + " " + shell_word(kest.string());
    ASSERT_EQ(0, std::system(copy.c_str()));  // NOLINT(cert-env33-c): the tool that copies onto the volume
    ASSERT_TRUE(fs::exists(kest / "MAIN.EXE")) << "the volume does not ignore case";
    const std::vector<std::string> names = listing(kest);
    ASSERT_NE(names.end(), std::find(names.begin(), names.end(), "main.exe"));

    const ToolRun back = restore({}, "KEST_DRIVE_C=" + quoted(volume.point.string()));
    EXPECT_EQ(0, back.status) << back.out << back.err;
    const std::vector<std::string> top = listing(kest);
    EXPECT_NE(top.end(), std::find(top.begin(), top.end(), "main.exe"));
    EXPECT_EQ(top.end(), std::find(top.begin(), top.end(), "MAIN.EXE"));
    const std::vector<std::string> data = listing(kest / "DATA");
    EXPECT_NE(data.end(), std::find(data.begin(), data.end(), "map08.dat"));
    EXPECT_EQ(data.end(), std::find(data.begin(), data.end(), "MAP08.DAT"));
    EXPECT_EQ(read_bytes(shared_world() / "c" / "KEST" / "MAIN.EXE"), read_bytes(kest / "main.exe"));
    EXPECT_EQ(read_bytes(shared_world() / "c" / "KEST" / "DATA" / "MAP08.DAT"),
              read_bytes(kest / "DATA" / "map08.dat"));
}

}  // namespace
