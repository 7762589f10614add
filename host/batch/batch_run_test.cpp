// SPDX-License-Identifier: GPL-2.0-or-later
// Whole runs of kest-install on the batch host in the demo world, set beside
// the same choices made on the headless host's screens.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>

#include "testing/installer_run_fixture.h"
#include "state/path_field.h"

namespace {

// Every file and directory below a root, with the files' bytes.
std::map<std::string, Bytes> tree_of(const fs::path& root) {
    std::map<std::string, Bytes> tree;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        const std::string name = fs::relative(e.path(), root).string();
        tree[name + (e.is_directory() ? "/" : "")] = e.is_directory() ? Bytes{} : read_bytes(e.path());
    }
    return tree;
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The program's name, which starts every line it writes on stderr.
const std::string ME = "kest-install: ";

// The lines on stderr, each without the name it must start with.
std::vector<std::string> said(const std::string& err) {
    std::vector<std::string> out;
    for (const std::string& l : lines_of(err)) {
        EXPECT_TRUE(l.starts_with(ME)) << l;
        out.push_back(l.starts_with(ME) ? l.substr(ME.size()) : l);
    }
    return out;
}

bool has_line(const std::string& err, const std::string& line) {
    for (const std::string& l : said(err))
        if (l == line) return true;
    return false;
}

// The lines "[n/total] ..." in order.
std::vector<std::string> entry_lines(const std::string& err) {
    std::vector<std::string> out;
    for (const std::string& l : said(err))
        if (l.starts_with("[")) out.push_back(l);
    return out;
}

class BatchRun : public InstallerRun {
protected:
    // Runs the installer on the batch host with these NAME=VALUE settings.
    RunResult run_batch(const std::vector<std::string>& settings, const fs::path& start = {},
                        const std::string& tag = "batch") {
        const std::string cmd = "cd " + quoted((start.empty() ? disk : start).string()) + " && " +
                                batch_command(settings, tag) + " >" + quoted((dir / (tag + ".out")).string()) +
                                " 2>" + quoted((dir / (tag + ".err")).string()) + "; echo $? >" +
                                quoted((dir / (tag + ".status")).string());
        EXPECT_EQ(0,
                  std::system(cmd.c_str()));  // NOLINT(cert-env33-c): the shell gives the program its redirections
        return collect(tag);
    }

    std::string batch_command(const std::vector<std::string>& settings, const std::string& tag) const {
        std::string cmd = std::string("env -u KEST_FAULTS -u KEST_SCRIPT -u KEST_TRACE -u KEST_MOUSE") +
                          " -u KEST_DRIVE_C -u KEST_LANGUAGE -u KEST_PATH -u DISPLAY -u WAYLAND_DISPLAY" +
                          " KEST_HOST=batch KEST_MOUSE=" + mouse + " KEST_DRIVE_C=" + quoted(c.string()) +
                          " KEST_TRACE=" + quoted((dir / (tag + ".trace")).string());
        if (!faults.empty()) cmd += " KEST_FAULTS=" + quoted(faults);
        for (const std::string& s : settings) cmd += " " + quoted(s);
        cmd += " " + quoted(KEST_INSTALL_BIN);
        for (const std::string& a : args) cmd += " " + quoted(a);
        return cmd;
    }

    // Drive C: as the world has it again.
    void fresh_drive() {
        fs::remove_all(c);
        fs::copy(shared_world() / "c", c, fs::copy_options::recursive);
    }

    // Runs the batch command with stderr on a terminal 54 columns wide; what
    // the terminal received, and the exit status.
    std::string run_on_terminal(const std::vector<std::string>& settings, int* status) {
        const int master = posix_openpt(O_RDWR | O_NOCTTY);
        EXPECT_GE(master, 0);
        EXPECT_EQ(0, grantpt(master));
        EXPECT_EQ(0, unlockpt(master));
        const std::string slave = ptsname(master);
        const std::string cmd = "cd " + quoted(disk.string()) + " && stty cols 54 <&2 && " +
                                batch_command(settings, "tty") + " >/dev/null";
        const pid_t child = fork();
        if (child == 0) {
            setsid();
            const int fd = open(slave.c_str(), O_RDWR);
            dup2(fd, STDERR_FILENO);
            close(master);
            execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        std::string got;
        char buffer[4096];
        for (;;) {
            const ssize_t n = read(master, buffer, sizeof buffer);
            if (n > 0) got.append(buffer, size_t(n));
            else if (n < 0 && errno == EINTR) continue;
            else break;  // EIO once the child and its terminal are gone
        }
        int wait_status = 0;
        waitpid(child, &wait_status, 0);
        close(master);
        *status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
        return got;
    }
};

struct SameChoices {
    const char* name;
    friend void PrintTo(const SameChoices& c, std::ostream* os) { *os << c.name; }
    bool french;
    std::string path;  // empty: the default; "@" stands for drive C:'s host directory
};

class BatchLikeScreen : public BatchRun, public testing::WithParamInterface<SameChoices> {};

// The keys that the batch host gives the screens, as a headless script.
std::string screen_script(bool french, const std::string& path) {
    std::string script = french ? "key F\n" : "";
    script += "key ENTER\nuntil STATE_PATH_ENTRY\nwait 1\n";
    for (size_t i = 0; i < std::strlen(DEFAULT_INSTALL_DIR); ++i) script += "key BACKSPACE\n";
    script += "type " + path + "\nkey ENTER\nuntil STATE_FINISHED\nkey ESC\n";
    return script;
}

TEST_P(BatchLikeScreen, WritesWhatTheSameChoicesOnScreenWrite) {
    const SameChoices& p = GetParam();
    std::string path = p.path.empty() ? std::string(DEFAULT_INSTALL_DIR) : p.path;
    if (path.starts_with("@")) path = c.string() + path.substr(1);
    ASSERT_LE(path.size(), PATH_MAX_CHARS);

    const RunResult screen = run(screen_script(p.french, path), {}, "screen");
    ASSERT_EQ(0, screen.status) << screen.err;
    ASSERT_TRUE(screen.end.has_value() && screen.end->complete == 1) << screen.err;
    const auto screen_tree = tree_of(c);
    const std::string screen_trace = read_text(dir / "screen.trace");

    fresh_drive();
    std::vector<std::string> settings = {std::string("KEST_LANGUAGE=") + (p.french ? "fr" : "en")};
    if (!p.path.empty()) settings.push_back("KEST_PATH=" + path);
    const RunResult batch = run_batch(settings);
    ASSERT_EQ(0, batch.status) << batch.err;
    EXPECT_TRUE(screen_tree == tree_of(c)) << "the trees differ";
    EXPECT_EQ(screen_trace, read_text(dir / "batch.trace"));  // the same steps, keys and frames
    EXPECT_EQ(screen.out, batch.out);

    // One line per entry, in the order of the run, then the summary.
    const std::vector<std::string> entries = entry_lines(batch.err);
    ASSERT_EQ(69u, entries.size()) << batch.err;
    for (size_t i = 0; i < entries.size(); ++i)
        EXPECT_TRUE(entries[i].starts_with("[" + std::to_string(i + 1) + "/69] ")) << entries[i];
    EXPECT_EQ("[1/69] SAVE2 created", entries[0]);
    EXPECT_EQ("[2/69] BACK_KES created", entries[1]);
    EXPECT_EQ("[3/69] RECONFIG.EXE copied", entries[2]);
    EXPECT_EQ("[5/69] DATA\\MMULTI.DAT unpacked", entries[4]);
    EXPECT_EQ(p.french ? "[47/69] DATA\\MISS117.DAT copied" : "[47/69] DATA\\MISS39.DAT copied", entries[46]);
    EXPECT_EQ("[69/69] DATA\\MULTIOUT.DAT unpacked", entries[68]);

    std::string typed = path;
    for (char& ch : typed) to_upper_char(ch);
    const std::string host = fs::canonical(*find_nocase(c, "KEST")).string();
    const std::vector<std::string> all = said(batch.err);
    ASSERT_EQ(73u, all.size()) << batch.err;
    // A DOS path as typed, a host path as it is on disk.
    const bool dos = typed[1] == ':';
    const std::string shown = dos ? typed : host;
    const std::string in = shown + (dos ? "\\" : "/");
    EXPECT_EQ("installation complete: 69 of 69 entries installed in " + shown + (dos ? " (" + host + ")" : ""),
              all[69]);
    EXPECT_TRUE(all[70].ends_with(" saved in " + in + "BACK_KES")) << all[70];
    EXPECT_FALSE(all[70].starts_with("0 ")) << all[70];
    EXPECT_EQ("restore script " + in + "restkes.bat; to put the originals back: kest-restore " + quoted(shown),
              all[71]);
    EXPECT_EQ("to remove the data disk: kest-restore --remove-added " + quoted(shown), all[72]);
}

// The longest text the field takes: a path of 350 characters to C:\KEST.
std::string longest_path() {
    std::string path = "C:\\\\\\";
    while (path.size() < PATH_MAX_CHARS - 5) path += "\\.";
    return path + "\\KEST";
}

INSTANTIATE_TEST_SUITE_P(Choices, BatchLikeScreen,
                         testing::Values(SameChoices{"english", false, ""}, SameChoices{"french", true, ""},
                                         SameChoices{"host_path_in_lower_case", false, "@/kest"},
                                         SameChoices{"longest_path", true, longest_path()}),
                         [](const auto& info) { return std::string(info.param.name); });

// The game at a drive's root, typed "C:\": every path of the script has one
// backslash between its parts, as DOS takes no doubled one, and the script
// puts every original back.
TEST_F(BatchRun, ARootInstallWritesAScriptThatRestoresEveryOriginal) {
    const fs::path game = *find_nocase(c, "KEST");
    const auto before = tree_of(game);
    c = game;  // drive C: is the game's folder
    const RunResult r = run_batch({"KEST_PATH=C:\\"});
    ASSERT_EQ(0, r.status) << r.err;
    const std::string script = read_text(*find_nocase(game, "restkes.bat"));
    EXPECT_TRUE(script.starts_with("COPY C:\\BACK_KES\\*.DAT C:\\DATA\r\n")) << script;
    EXPECT_EQ(script.find("\\\\"), std::string::npos) << script;
    EXPECT_NE(script.find("COPY C:\\BACK_KES\\MAIN.EXE  C:\\MAIN.EXE\r\n"), std::string::npos) << script;
    EXPECT_TRUE(has_line(r.err, "8 originals saved in C:\\BACK_KES")) << r.err;
    EXPECT_TRUE(has_line(r.err, "restore script C:\\restkes.bat; to put the originals back: kest-restore 'C:\\'"))
        << r.err;

    const std::string restore = "cd " + quoted(disk.string()) +
                                " && env -u KEST_FAULTS KEST_DRIVE_C=" + quoted(game.string()) + " " +
                                quoted(KEST_RESTORE_BIN) + " 'C:\\' >" + quoted((dir / "restore.out").string()) +
                                " 2>&1";
    ASSERT_EQ(0,
              std::system(restore.c_str()))  // NOLINT(cert-env33-c): the shell gives the program its redirections
        << read_text(dir / "restore.out");
    const auto after = tree_of(game);
    for (const auto& [name, bytes] : before) {
        ASSERT_TRUE(after.count(name)) << name;
        EXPECT_TRUE(after.at(name) == bytes) << name << " is not the original";
    }
}

TEST_F(BatchRun, SecondRunFindsItsDirectoriesAndCountsEarlierOriginals) {
    ASSERT_EQ(0, run_batch({}, {}, "first").status);
    const RunResult again = run_batch({}, {}, "again");
    ASSERT_EQ(0, again.status) << again.err;
    const std::vector<std::string> entries = entry_lines(again.err);
    ASSERT_EQ(69u, entries.size());
    EXPECT_EQ("[1/69] SAVE2 already there", entries[0]);
    EXPECT_EQ("[2/69] BACK_KES already there", entries[1]);
    EXPECT_NE(std::string::npos, again.err.find(" kept there from an earlier run\n")) << again.err;
}

struct Failure {
    const char* name;
    friend void PrintTo(const Failure& c, std::ostream* os) { *os << c.name; }
    std::vector<std::string> settings;
    std::string faults;
    const char* remove_below_c;    // a directory of drive C: emptied first
    const char* remove_from_disk;  // a data-disk file taken away first (on a copy of the disk)
    std::string report;            // the report's line
    const char* summary;           // how the summary begins
};

class BatchFailure : public BatchRun, public testing::WithParamInterface<Failure> {};

TEST_P(BatchFailure, SaysTheReportAndEndsWithOne) {
    const Failure& p = GetParam();
    faults = p.faults;
    if (p.remove_below_c != nullptr) {
        const fs::path gone = c / p.remove_below_c;
        ASSERT_TRUE(fs::exists(gone));
        fs::remove_all(gone);
        fs::create_directories(gone);
    }
    fs::path start;
    if (p.remove_from_disk != nullptr) {
        start = dir / "disk";
        fs::copy(disk, start, fs::copy_options::recursive);
        ASSERT_TRUE(fs::remove(start / p.remove_from_disk));
    }
    const RunResult r = run_batch(p.settings, start);
    EXPECT_EQ(1, r.status) << r.err;
    EXPECT_TRUE(has_line(r.err, p.report)) << r.err;
    const std::vector<std::string> all = said(r.err);
    ASSERT_FALSE(all.empty());
    // The report comes after the last entry's line, then the line of its
    // host path and cause, then the summary.
    size_t report_at = 0;
    while (report_at < all.size() && all[report_at] != p.report) ++report_at;
    for (size_t i = report_at; i < all.size(); ++i) EXPECT_FALSE(all[i].starts_with("[")) << all[i];
    // (A missing game is no failure of the host's: its screen says it all.)
    const size_t summary_at = report_at + (std::string(p.name) == "no_game" ? 1 : 2);
    ASSERT_LT(summary_at, all.size()) << r.err;
    if (summary_at == report_at + 2) {
        EXPECT_FALSE(all[report_at + 1].starts_with("installation ")) << r.err;
    }
    EXPECT_TRUE(all[summary_at].starts_with(p.summary)) << all[summary_at];
    ASSERT_TRUE(r.end.has_value());
    EXPECT_EQ(0, r.end->complete);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Reports, BatchFailure,
    testing::Values(
        Failure{"disk_full_in_french", {"KEST_LANGUAGE=fr"}, "space:*/c/*:300000", nullptr, nullptr,
                "PAS ASSEZ D'ESPACE DISQUE DISPONIBLE", "installation not completed: 3 of 69 entries"},
        Failure{"no_game", {}, "", "KEST/DATA", nullptr, "ORIGINAL KESTRAVOL NEEDS TO BE INSTALLED",
                "installation not completed: nothing installed"},
        Failure{"no_such_path", {"KEST_PATH=C:\\NOWHERE"}, "", nullptr, nullptr,
                "THE PATH ENTERED IS INCORRECT !", "installation not completed: nothing installed"},
        Failure{"empty_path", {"KEST_PATH="}, "", nullptr, nullptr, "THE PATH ENTERED IS INCORRECT !",
                "installation not completed: nothing installed"},
        Failure{"missing_file", {}, "", nullptr, "datadisk/GAME39.DAT", "CANT FIND FILE: datadisk\\GAME39.DAT",
                "installation not completed: 14 of 69 entries"},
        Failure{"write_error_in_french", {"KEST_LANGUAGE=fr"}, "write:*/KEST/DATA/GAME39.DAT:EACCES", nullptr,
                nullptr, "ERREUR D'ECRITURE FICHIER datadisk\\GAME39.DAT",
                "installation not completed: 14 of 69 entries"},
        Failure{"disk_prompt_left_with_esc", {}, "read:*/datadisk/GAME39.DAT:ENOMEDIUM", nullptr, nullptr,
                "DISK HAS BEEN REMOVED", "installation not completed: 14 of 69 entries"}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

TEST_F(BatchRun, ScreenRunsKeepTheirStatusZero) {
    faults = "space:*/c/*:300000";
    const RunResult r =
        run("key ENTER\nuntil STATE_PATH_ENTRY\nwait 1\nkey ENTER\nuntil STATE_ASK_AGAIN\nkey N\n");
    EXPECT_EQ(0, r.status) << r.err;
    ASSERT_TRUE(r.end.has_value());
    EXPECT_EQ(0, r.end->complete);
}

TEST_F(BatchRun, RefusedSettingsEndWithTwoBeforeAnythingIsWritten) {
    const auto before = tree_of(c);
    const std::string longest(PATH_MAX_CHARS + 1, 'K');
    const std::vector<std::string> refused[] = {
        {"KEST_LANGUAGE=de"}, {"KEST_PATH=C:\\~KEST"}, {"KEST_PATH=C:\\KEST\t"}, {"KEST_PATH=" + longest}};
    for (const auto& settings : refused) {
        const std::string& setting = settings[0];
        const RunResult r = run_batch(settings);
        EXPECT_EQ(2, r.status) << setting;
        const std::vector<std::string> lines = said(r.err);
        ASSERT_EQ(1u, lines.size()) << r.err;
        EXPECT_TRUE(lines[0].starts_with(setting.substr(0, setting.find('=') + 1))) << lines[0];
        EXPECT_EQ("", r.out);
        EXPECT_TRUE(r.steps.empty());
    }
    EXPECT_TRUE(before == tree_of(c));
}

TEST_F(BatchRun, MissingDataFilesKeep255AndNoSummary) {
    fs::create_directories(dir / "elsewhere");
    fs::create_directories(dir / "no-media");
    const RunResult r = run_batch({"KEST_MEDIA_ROOTS=" + (dir / "no-media").string()}, dir / "elsewhere");
    EXPECT_EQ(255, r.status);
    EXPECT_NE(std::string::npos, r.out.find("not found")) << r.out;
    // Only the line that says where the data disk was looked for: no summary.
    const std::vector<std::string> lines = said(r.err);
    ASSERT_EQ(1u, lines.size()) << r.err;
    EXPECT_NE(std::string::npos, lines[0].find("KEST_DISK")) << lines[0];
}

TEST_F(BatchRun, TerminalGetsOneBarRedrawnInPlace) {
    int status = -1;
    const std::string got = run_on_terminal({}, &status);
    EXPECT_EQ(0, status) << got;
    // The terminal turns line feeds into CR LF; each entry redraws the line.
    size_t redraws = 0;
    for (size_t at = got.find("\r" + ME + "["); at != std::string::npos; at = got.find("\r" + ME + "[", at + 1))
        ++redraws;
    EXPECT_EQ(69u, redraws) << got;
    // Cut to 53 columns, so that the terminal never wraps it.
    EXPECT_NE(std::string::npos, got.find("\r" + ME + "[------------------------] 1/69 SAVE2 c\x1b[K")) << got;
    const size_t last = got.find("\r" + ME + "[########################] 69/69 DATA\\M\x1b[K\r\n");
    ASSERT_NE(std::string::npos, last) << got;
    EXPECT_NE(std::string::npos, got.find("installation complete: 69 of 69 entries", last));
    EXPECT_EQ(std::string::npos, got.find("\n" + ME + "[")) << "an entry got a line of its own";
    // No drawing of the bar reaches the terminal's last column.
    for (size_t at = got.find("\r" + ME + "["); at != std::string::npos; at = got.find("\r" + ME + "[", at + 1)) {
        const size_t end = got.find("\x1b[K", at);
        ASSERT_NE(std::string::npos, end);
        EXPECT_LT(end - at - 1, 54u) << got.substr(at + 1, end - at - 1);
    }
}

}  // namespace
