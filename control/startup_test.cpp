// SPDX-License-Identifier: GPL-2.0-or-later
// The console phase: the four screen data files, their checks once loaded,
// and the switch N.
#include "testing/installer_run_fixture.h"

namespace {

// Checks what the installer does before its first screen, by its exit status, its console output
// and its trace. Startup gives each test a start directory of its own, which the tests fill with
// real files, with some left out, or with small made-up ones that a case then damages. A refused
// start must end with 255 and leave no steps and no end record. The last tests use the ordinary
// fixture and look for the restore script to see whether a switch turned backups off.
const std::string LOADING = "\n Loading Data Files...\n";
const char* const DATA_FILES[] = {"mpalette.dat", "mpointer.dat", "mpointer.tab", "mtit.dat"};

class Startup : public InstallerRun {
protected:
    fs::path start;  // a directory of its own with a data/ of the test's making

    void SetUp() override {
        // The base comes first, because dir is used right after it.
        InstallerRun::SetUp();
        start = dir / "start";
        fs::create_directories(start / "data");
        // Named, a directory with both is the data disk, whatever it lacks:
        // the console lines say what.
        fs::create_directories(start / "datadisk");
        extra_env = "KEST_DISK=" + quoted(start.string());
    }
    fs::path data(const char* name) const { return start / "data" / name; }
    void copy_world_files() {
        for (const char* f : DATA_FILES) fs::copy_file(disk / "data" / f, data(f));
    }
};

struct MissingCase {
    const char* name;
    friend void PrintTo(const MissingCase& c, std::ostream* os) { *os << c.name; }
    std::vector<const char*> missing;
    // The whole console output, compared exactly, blank lines included.
    std::string output;
};

class MissingFiles : public Startup, public testing::WithParamInterface<MissingCase> {};

TEST_P(MissingFiles, AreListedAndTheProgramEndsWith255) {
    copy_world_files();
    // All four files are copied first and the listed ones then removed, so the others are known to
    // be there.
    for (const char* f : GetParam().missing) fs::remove(data(f));
    const RunResult r = run("key ESC\n", start);
    EXPECT_EQ(255, r.status);
    EXPECT_EQ(GetParam().output, r.out);
    EXPECT_EQ("", r.err);
    // No steps and no end record show that the program stopped before the main loop.
    EXPECT_TRUE(r.steps.empty());
    EXPECT_FALSE(r.end.has_value());
}

// The blank line ahead of the list is part of the palette's message, so TitleOnly expects none,
// while the one before the summary is there in all three cases.
INSTANTIATE_TEST_SUITE_P(
    Cases, MissingFiles,
    testing::Values(MissingCase{"All",
                                {"mpalette.dat", "mpointer.dat", "mpointer.tab", "mtit.dat"},
                                LOADING + "\ndata\\mpalette.dat not found\ndata\\mpointer.dat not found\n"
                                          "data\\mpointer.tab not found\ndata\\mtit.dat not found\n"
                                          "\n4 error(s) found cannot run INSTALL \n"},
                    MissingCase{"TitleOnly",
                                {"mtit.dat"},
                                LOADING + "data\\mtit.dat not found\n\n1 error(s) found cannot run INSTALL \n"},
                    MissingCase{"PaletteAndTable",
                                {"mpalette.dat", "mpointer.tab"},
                                LOADING + "\ndata\\mpalette.dat not found\ndata\\mpointer.tab not found\n"
                                          "\n2 error(s) found cannot run INSTALL \n"}),
    [](const auto& info) { return std::string(info.param.name); });

// Small plain screen files: a palette, a title, and two pointer sprites
// (2 x 2 at offset 0, 3 x 1 with a leading gap at offset 8).
struct ScreenFiles {
    // The palette and the title have exactly the smallest accepted size, so taking one byte off
    // either is enough for a refusal.
    Bytes palette = Bytes(768, 10);
    Bytes title = Bytes(64000, 3);
    // Two records of six bytes: offset in four, then width and height. The damage cases change the
    // first width at index 4, and the second record's offset at 6, width at 10 and height at 11.
    Bytes table = {0, 0, 0, 0, 2, 2, 8, 0, 0, 0, 3, 1};
    // The first sprite takes two rows of 4 bytes, offsets 0 to 7. The second is one row: 0xFF
    // skips a column, 2 announces two pixels and 0 ends it at the 13th byte.
    Bytes sprites = {2, 40, 41, 0, 2, 42, 43, 0, 0xFF, 2, 44, 45, 0};
};

struct DamageCase {
    const char* name;
    friend void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }
    // Changes a fresh, sound set of files, so each case has a single fault.
    void (*damage)(ScreenFiles&);
    const char* file_named;
};

class DamagedFiles : public Startup, public testing::WithParamInterface<DamageCase> {
protected:
    void write(const ScreenFiles& f) {
        write_bytes(data("mpalette.dat"), f.palette);
        write_bytes(data("mtit.dat"), f.title);
        write_bytes(data("mpointer.tab"), f.table);
        write_bytes(data("mpointer.dat"), f.sprites);
    }
};

// Shows that the undamaged set passes, so the refusals below come from the damage alone. As a
// TEST_F it has no parameter and must not call GetParam.
TEST_F(DamagedFiles, SoundFilesOpenTheScreen) {
    write(ScreenFiles{});
    const RunResult r = run("key ESC\n", start);
    EXPECT_EQ(0, r.status) << r.out << r.err;
    EXPECT_EQ(LOADING, r.out);
    // The first step polls Esc and the loop ends after it, which makes exactly one step.
    EXPECT_EQ(1u, r.steps.size());
    EXPECT_TRUE(r.end.has_value());
}

TEST_P(DamagedFiles, AreRefusedBeforeTheScreenOpens) {
    ScreenFiles files;
    GetParam().damage(files);
    write(files);
    const RunResult r = run("key ESC\n", start);
    EXPECT_EQ(255, r.status);
    ASSERT_TRUE(r.out.starts_with(LOADING)) << r.out;
    const std::string said = r.out.substr(LOADING.size());
    // One newline means one fault line: the check must stop at the first fault and not list more.
    EXPECT_EQ(1, std::count(said.begin(), said.end(), '\n')) << said;
    EXPECT_TRUE(said.ends_with("\n"));
    EXPECT_NE(std::string::npos, said.find(GetParam().file_named)) << said;
    EXPECT_TRUE(r.steps.empty());
    EXPECT_FALSE(r.end.has_value());
}

// The values sit just past their limits: offset 14 against 13 bytes of pixels, width 33 against
// 32, height 34 against 33. A width of 1 makes the first row's two pixels too many, and dropping
// the last byte takes away the end token of the second sprite.
INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedFiles,
    testing::Values(
        DamageCase{"ShortPalette", [](ScreenFiles& f) { f.palette.resize(767); }, "data/mpalette.dat"},
        DamageCase{"ShortTitle", [](ScreenFiles& f) { f.title.resize(63999); }, "data/mtit.dat"},
        DamageCase{"TableNotInRecords", [](ScreenFiles& f) { f.table.push_back(0); }, "data/mpointer.tab"},
        DamageCase{"OneSprite", [](ScreenFiles& f) { f.table.resize(6); }, "data/mpointer.tab"},
        DamageCase{"OffsetBeyondData", [](ScreenFiles& f) { f.table[6] = 14; }, "data/mpointer.tab"},
        DamageCase{"Width128", [](ScreenFiles& f) { f.table[4] = 128; }, "data/mpointer.tab"},
        DamageCase{"Height128", [](ScreenFiles& f) { f.table[11] = 128; }, "data/mpointer.tab"},
        DamageCase{"PointerTooWide", [](ScreenFiles& f) { f.table[10] = 33; }, "data/mpointer.tab"},
        DamageCase{"PointerTooTall", [](ScreenFiles& f) { f.table[11] = 34; }, "data/mpointer.tab"},
        DamageCase{"RowPastTheData", [](ScreenFiles& f) { f.sprites.pop_back(); }, "data/mpointer.dat"},
        DamageCase{"RowBeyondItsWidth", [](ScreenFiles& f) { f.table[4] = 1; }, "data/mpointer.dat"}),
    [](const auto& info) { return std::string(info.param.name); });

// A title that exists but cannot be opened fails in the loader, whose own
// lines say so; the program still ends with 255 before the screen opens.
TEST_F(DamagedFiles, LoaderFailureEndsWith255) {
    write(ScreenFiles{});
    // A directory of the same name still passes the check for presence, so the run gets as far as
    // the loader.
    fs::remove(data("mtit.dat"));
    fs::create_directory(data("mtit.dat"));
    const RunResult r = run("key ESC\n", start);
    EXPECT_EQ(255, r.status);
    // The forward slash tells the loader's line from that of the first check, which prints a
    // backslash.
    EXPECT_NE(std::string::npos, r.out.find("data/mtit.dat not found\n")) << r.out;
    EXPECT_TRUE(r.steps.empty());
}

struct SwitchCase {
    std::vector<std::string> args;
    bool backups;
    friend void PrintTo(const SwitchCase& c, std::ostream* os) {
        // Puts each argument in brackets, as in [/x][/n]; the case without arguments prints
        // nothing.
        for (const std::string& a : c.args) *os << "[" << a << "]";
    }
};

class BackupSwitch : public InstallerRun, public testing::WithParamInterface<SwitchCase> {};

// The restore script is written by the check, so a run stopped on the first
// entry shows whether backups are on.
TEST_P(BackupSwitch, TurnsTheRestoreScriptOff) {
    args = GetParam().args;
    const RunResult r =
        run("key ENTER\nuntil STATE_PATH_ENTRY\nwait 1\nkey ENTER\n"
            "until STATE_INSTALLING\nkey ESC\n");
    ASSERT_EQ(0, r.status) << r.err;
    // The script is looked for in the game directory, without regard to case, and must be there
    // exactly when backups are on.
    EXPECT_EQ(GetParam().backups, find_nocase(*find_nocase(c, "KEST"), "restkes.bat").has_value());
}

// Either / or - works, in both cases of the letter, and text after the N is ignored. A switch that
// is not N is passed over, so /x followed by /n still turns backups off, while a bare / does not.
INSTANTIATE_TEST_SUITE_P(Args, BackupSwitch,
                         testing::Values(SwitchCase{{"/N"}, false}, SwitchCase{{"-n"}, false},
                                         SwitchCase{{"-N"}, false}, SwitchCase{{"/nobackup"}, false},
                                         SwitchCase{{"/x", "/n"}, false}, SwitchCase{{}, true},
                                         SwitchCase{{"/"}, true}, SwitchCase{{"/x"}, true}));

}  // namespace
