// SPDX-License-Identifier: GPL-2.0-or-later
// Whole installations in the demo world, and the ways a run is interrupted.
#include <numeric>

#include "testing/installer_run_fixture.h"
#include "engine/manifest.h"

namespace {

// Runs the installer from typed scripts and judges each run by the recorded state steps, the
// completion flag and the directory the user is left in, and in places by dumped screens and files
// on the demo drive. The full installation test builds the expected list of manifest entries for
// the language, then walks it once to check installed files against the data disk and backups
// against the shared world, collecting the expected restore script on the way. The later tests
// move the game elsewhere, type Esc, inject faults or send SIGTERM, and follow how the states
// react.
std::vector<uint16_t> entries_of_run(bool french) {
    std::vector<uint16_t> run(46);
    std::iota(run.begin(), run.end(), uint16_t{0});
    // Both languages share entries 0 to 45 and add 23 of their own: 46 to 68 for English, 70 to 92
    // for French, so either list holds 69. Indices 69 and 93 are left out because the test expects
    // the end markers there.
    for (uint16_t i = 0; i < 23; ++i) run.push_back(uint16_t((french ? 70 : 46) + i));
    return run;
}

std::string file_name(const InstallEntry& e) {
    const std::string source = e.source_path;
    // Without a slash rfind gives npos, and adding 1 wraps to 0, so the whole path comes back.
    return source.substr(source.rfind('/') + 1);  // trailing blanks kept
}

// One row of parameters. The flags set the expectations, so they must agree with the keys and
// arguments beside them: french goes with the F key, and backups is false together with /N.
struct FullRun {
    const char* name;
    friend void PrintTo(const FullRun& c, std::ostream* os) { *os << c.name; }
    const char* language_keys;
    std::vector<std::string> args;
    bool french;
    bool backups;
    bool mouse;
};

class FullInstallation : public InstallerRun, public testing::WithParamInterface<FullRun> {};

TEST_P(FullInstallation, InstallsEveryEntryAndSavesTheOriginals) {
    const FullRun& p = GetParam();
    args = p.args;
    // What the game held before the run. The run changes c, so the originals have to be read from
    // here.
    const fs::path pristine = shared_world() / "c";
    mouse = p.mouse ? "1" : "0";
    // With the mouse, the pointer rests where only the title picture shows.
    const std::string pointer = p.mouse ? "mouse 580 340\nwait 1\ndump " + dump_path("title.raw") + "\n" : "";
    // clang-format off
    const RunResult r = run(pointer + p.language_keys +
                            "until STATE_PATH_ENTRY\nwait 1\nkey ENTER\n"
                            "until STATE_COMPLETE\ndump " + dump_path("marker.raw") + "\n"
                            "until STATE_FINISHED\nwait 1\ndump " + dump_path("end.raw") +
                            "\nkey Y\nkey O\nkey N\nkey SPACE\nkey ENTER\nkey ESC\n");
    // clang-format on
    ASSERT_EQ(0, r.status) << r.err;
    EXPECT_TRUE(r.bad_lines.empty());

    const std::vector<uint16_t> run_entries = entries_of_run(p.french);
    EXPECT_EQ(run_entries, installed_entries(r));
    const TraceStep* marker = nullptr;
    // Each installing step overwrites the pointer, so the last one remains: the step that meets
    // the end marker and moves on to STATE_COMPLETE.
    for (const TraceStep& s : r.steps)
        if (s.state == "STATE_INSTALLING") marker = &s;
    ASSERT_NE(nullptr, marker);
    EXPECT_EQ("STATE_COMPLETE", marker->next);
    EXPECT_EQ(p.french ? 93u : 69u, marker->entry);
    // The count is the same in both languages, 46 + 23 = 69, while the manifest index differs
    // because French skips the English block.
    EXPECT_EQ(69u, marker->count);
    // On the end screen only Esc has an effect.
    std::vector<uint32_t> end_keys;
    for (const TraceStep& s : r.steps)
        if (s.state == "STATE_FINISHED" && s.key != 0) {
            end_keys.push_back(s.key);
            EXPECT_EQ("STATE_FINISHED", s.next);
        }
    // Scan codes in the order typed: Y, O, N, space, Enter, Esc. Steps with key 0 were left out
    // above. Even the Esc step still reports STATE_FINISHED as its next state.
    EXPECT_EQ((std::vector<uint32_t>{21, 24, 49, 57, 28, 1}), end_keys);
    ASSERT_TRUE(r.end.has_value());
    EXPECT_EQ(1, r.end->complete);
    const fs::path kest = *find_nocase(c, "KEST");
    EXPECT_EQ(fs::canonical(kest), fs::canonical(r.end->cwd));

    const std::string d = "C:\\KEST";
    // The expected restore script grows during the file checks, so its lines follow the order of
    // the entries. This first wildcard line covers the .DAT files of DATA, which therefore get no
    // line of their own.
    std::string script = "COPY " + d + "\\BACK_KES\\*.DAT " + d + "\\DATA\r\n\r\n";
    std::vector<std::string> saved;
    for (uint16_t i : run_entries) {
        const InstallEntry& e = InstallManifest[i];
        if (is_directory_entry(e)) {
            EXPECT_TRUE(fs::is_directory(kest / e.source_path)) << e.source_path;
            continue;
        }
        const std::string name = file_name(e);
        // Lookups use the name without its trailing blanks, while the restore script is expected
        // to keep them, so both forms are needed.
        const std::string bare = trim_right(name);
        const auto source = find_nocase(shared_world() / "disk" / "datadisk", bare);
        ASSERT_TRUE(source) << bare;
        // An empty dest_dir stands for the game's own directory.
        const fs::path into = e.dest_dir[0] ? *find_nocase(kest, e.dest_dir) : kest;
        const auto installed = find_nocase(into, bare);
        ASSERT_TRUE(installed) << bare;
        const Bytes want = e.packed ? unpacked(read_bytes(*source)) : read_bytes(*source);
        // An unpacking that yields nothing would equal an empty installed file, so the comparison
        // below could pass on it.
        EXPECT_FALSE(want.empty() && e.packed) << bare;
        EXPECT_TRUE(want == read_bytes(*installed)) << "entry " << i << " " << bare;

        const fs::path pristine_dir = e.dest_dir[0] ? pristine / "KEST" / e.dest_dir : pristine / "KEST";
        const auto original = find_nocase(pristine_dir, bare);
        // Only files the game already had are backed up, and none with /N. In that case saved
        // stays empty, and the size check after the loop demands an empty BACK_KES.
        if (!original || !p.backups) continue;
        saved.push_back(bare);
        const auto backup = find_nocase(kest / "BACK_KES", bare);
        ASSERT_TRUE(backup) << bare;
        EXPECT_TRUE(read_bytes(*original) == read_bytes(*backup)) << bare;
        // The suffix is tested on the trimmed name, since trailing blanks would defeat ends_with.
        const bool wildcard = std::string(e.dest_dir) == "DATA" && bare.ends_with(".DAT");
        if (wildcard) continue;
        const std::string at = d + "\\" + (e.dest_dir[0] ? std::string(e.dest_dir) + "\\" : "") + name;
        script += "COPY " + d + "\\BACK_KES\\" + name + "  " + at + "\r\n";
    }
    std::vector<std::string> in_back_kes;
    // The iterator throws when BACK_KES is missing, so the directory has to exist even with /N. As
    // each saved name was found above, equal counts also rule out stray files, provided the names
    // are distinct.
    for (const auto& f : fs::directory_iterator(kest / "BACK_KES"))
        in_back_kes.push_back(f.path().filename().string());
    EXPECT_EQ(saved.size(), in_back_kes.size());
    const auto restore = find_nocase(kest, "restkes.bat");
    if (p.backups) {
        EXPECT_TRUE(saved.size() >= 4);  // the demo game has originals to save
        ASSERT_TRUE(restore);
        EXPECT_EQ(script, read_text(*restore));
    } else {
        EXPECT_FALSE(restore);
    }

    // The end marker's frame: its caption without a name, and the overall
    // bar at 69 x 171 / 68 = 173 pixels from (77, 123), 9 rows high.
    const Block block = p.mouse ? block_at(580, 340) : Block{-99, -99};
    Screen marker_frame(title);
    marker_frame.centered(88, 235, 66, p.french ? "INSTALLATION DU FICHIER:" : "CURRENTLY INSTALLING FILE:", 18);
    // The division drops the half pixel of 173.5, so the bar's last column is 249.
    for (int y = 123; y < 132; ++y)
        for (int x = 77; x < 77 + 173; ++x) marker_frame.pixels[size_t(y) * 320 + x] = 17;
    EXPECT_EQ("", compare_around(marker_frame.pixels, read_bytes(dir / "marker.raw"), block).outside);

    Screen end(title);
    end.centered(88, 235, 66, p.french ? "INSTALLATION TERMINEE" : "INSTALL COMPLETE", 18);
    end.centered(92, 235, 96, p.french ? "APPUYEZ SUR LA TOUCHE ESC POUR QUITTER" : "PRESS ESC TO QUIT", 18);
    const Bytes end_dump = read_bytes(dir / "end.raw");
    const Comparison shown = compare_around(end.pixels, end_dump, block);
    EXPECT_EQ("", shown.outside);
    // With the mouse the block must differ, or a pointer that was never drawn would go unnoticed
    // behind the masked area. Without it the block sits at -99, off the screen.
    EXPECT_EQ(p.mouse, shown.differs_inside);
    if (p.mouse) {  // the same place over the bare title: another pointer image
        const Bytes start = read_bytes(dir / "title.raw");
        ASSERT_EQ(SCREEN_BYTES, start.size());
        bool other_image = false;
        // Scans from the block's corner to the screen's edges; one differing byte is enough. The
        // size check above must come first, because the indexing relies on a full dump.
        for (int y = block.y; y < 200; ++y)
            for (int x = block.x; x < 320; ++x)
                other_image |= start[size_t(y) * 320 + x] != end_dump[size_t(y) * 320 + x];
        EXPECT_TRUE(other_image) << "the busy pointer should replace the arrow";
    }
}

INSTANTIATE_TEST_SUITE_P(Runs, FullInstallation,
                         testing::Values(FullRun{"English", "key ENTER\n", {}, false, true, false},
                                         FullRun{"French", "key F\nkey ENTER\n", {}, true, true, false},
                                         FullRun{
                                             "NoBackupsWithTheMouse", "key ENTER\n", {"/N"}, false, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

struct PlaceCase {
    const char* name;
    const char* typed;  // replaces the default path; "@" stands for the test's directory
    const char* game;   // where the game lies, under the test's directory
    friend void PrintTo(const PlaceCase& c, std::ostream* os) { *os << c.name; }
};

class InstallPlace : public InstallerRun, public testing::WithParamInterface<PlaceCase> {};

// After a complete run the user is left in the install directory, on its
// drive, wherever the game was.
TEST_P(InstallPlace, TheRunEndsInTheInstallDirectory) {
    const PlaceCase& p = GetParam();
    const fs::path game = dir / p.game;
    // The rename needs the target's parent to exist. Moving the game before the run takes it away
    // from its default place, so the run can only complete through the typed path.
    fs::create_directories(game.parent_path());
    fs::rename(c / "KEST", game);
    fs::create_directories(dir / "d");
    extra_env = "KEST_DRIVE_D=" + quoted((dir / "d").string());
    std::string erase_default;
    // The field opens with C:\KEST, seven characters, so seven backspaces empty it before the new
    // path is typed.
    for (int i = 0; i < 7; ++i) erase_default += "key BACKSPACE\n";
    std::string typed = p.typed;
    // Only the first "@" is replaced; the drive D path has none and is typed as it stands.
    if (const size_t at = typed.find('@'); at != std::string::npos) typed.replace(at, 1, dir.string());
    const RunResult r = run("key ENTER\nuntil STATE_PATH_ENTRY\nwait 1\n" + erase_default + "type " + typed +
                            "\nkey ENTER\nuntil STATE_FINISHED\nkey ESC\n");
    ASSERT_EQ(0, r.status) << r.err;
    ASSERT_TRUE(r.end.has_value());
    EXPECT_EQ(1, r.end->complete);
    EXPECT_EQ(fs::canonical(game), fs::canonical(r.end->cwd));
    EXPECT_TRUE(find_nocase(game, "MAIN.EXE").has_value());
}

// The editor upper-cases what is typed, so HostPath also requires the lower-case elsewhere/kest to
// be found from upper-case text.
INSTANTIATE_TEST_SUITE_P(Places, InstallPlace,
                         testing::Values(PlaceCase{"OnDriveD", "d:\\games\\kest", "d/GAMES/KEST"},
                                         PlaceCase{"HostPath", "@/elsewhere/kest", "elsewhere/kest"}),
                         [](const auto& info) { return std::string(info.param.name); });

using Interruptions = InstallerRun;

// Esc typed while an entry is being copied: the next poll takes it, that
// step installs one more entry, and the run ends incomplete.
TEST_F(Interruptions, EscDuringACopyInstallsOneMoreEntry) {
    const RunResult r =
        run("key ENTER\nuntil STATE_PATH_ENTRY\nwait 1\nkey ENTER\n"
            "until STATE_INSTALLING\nwait 12\nkey ESC\n");
    ASSERT_EQ(0, r.status) << r.err;
    // The checks below read the last two steps, so a shorter trace has to stop here.
    ASSERT_GE(r.steps.size(), 3u);
    const TraceStep& last = r.steps.back();
    const TraceStep& before = r.steps[r.steps.size() - 2];
    EXPECT_EQ("STATE_INSTALLING", last.state);
    EXPECT_EQ(1u, last.key);
    EXPECT_EQ("STATE_INSTALLING", before.state);
    EXPECT_EQ(0u, before.key);
    EXPECT_EQ(before.count + 1, last.count);
    EXPECT_EQ(before.entry + 1, last.entry);
    // A gap of one frame would mean an ordinary poll took the key, and the test would show nothing
    // about a key typed during a copy.
    EXPECT_GT(last.frame, before.frame + 1) << "the key should arrive while a file is copied";
    ASSERT_TRUE(r.end.has_value());
    EXPECT_EQ(0, r.end->complete);
    // An incomplete run leaves the user in the disk directory, not in the game's.
    EXPECT_EQ(fs::canonical(disk), fs::canonical(r.end->cwd));
}

// The data disk goes missing in the middle of GAME39.DAT's copy; space with
// the disk still gone changes nothing; once it is back space resumes the
// same entry, whose original is not saved a second time.
TEST_F(Interruptions, DiskPromptRetriesTheSameEntry) {
    // The read fault breaks off the copy; the stat fault then makes the file look absent when the
    // disk is tried again.
    faults = "read:*/datadisk/GAME39.DAT:ENOMEDIUM:1,stat:*/datadisk/GAME39.DAT:ENOENT:2";
    // clang-format off
    const RunResult r = run("key ENTER\nuntil STATE_PATH_ENTRY\nwait 1\nkey ENTER\n"
                            "until STATE_WAIT_RETRY\ndump " + dump_path("prompt.raw") + "\n"
                            "key SPACE\nwait 3\nkey SPACE\nuntil STATE_FINISHED\nkey ESC\n");
    // clang-format on
    ASSERT_EQ(0, r.status) << r.err;
    std::vector<const TraceStep*> spaces;
    const TraceStep* prompt = nullptr;
    for (const TraceStep& s : r.steps) {
        // Only the first prompt is kept, since that one shows which entry was interrupted.
        if (s.state == "STATE_INSERT_DISK" && !prompt) prompt = &s;
        if (s.state == "STATE_WAIT_RETRY" && s.key == 57) spaces.push_back(&s);
    }
    ASSERT_NE(nullptr, prompt);
    EXPECT_EQ(14u, prompt->entry);
    EXPECT_EQ("STATE_WAIT_RETRY", prompt->next);
    ASSERT_EQ(2u, spaces.size());
    EXPECT_EQ("STATE_WAIT_RETRY", spaces[0]->next);
    EXPECT_EQ("STATE_INSTALLING", spaces[1]->next);
    EXPECT_EQ(14u, spaces[1]->entry);
    // Entry and count are both still 14, so the interrupted copy was not counted as done.
    EXPECT_EQ(14u, spaces[1]->count);
    ASSERT_TRUE(r.end.has_value());
    EXPECT_EQ(1, r.end->complete);

    const fs::path data = *find_nocase(*find_nocase(c, "KEST"), "DATA");
    EXPECT_TRUE(read_bytes(*find_nocase(disk / "datadisk", "GAME39.DAT")) ==
                read_bytes(*find_nocase(data, "GAME39.DAT")));
    const fs::path original = *find_nocase(shared_world() / "c" / "KEST" / "DATA", "GAME39.DAT");
    // A second save after the broken copy could put new data over the backup, so it must still
    // equal the game's original.
    EXPECT_TRUE(read_bytes(original) ==
                read_bytes(*find_nocase(*find_nocase(c, "KEST") / "BACK_KES", "GAME39.DAT")));

    Screen want(title);
    want.centered(88, 235, 66, "DISK HAS BEEN REMOVED", 18);
    want.centered(92, 235, 96, "PLEASE INSERT DISK AND", 18);
    want.centered(92, 235, 104, "PRESS SPACE TO TRY AGAIN", 18);
    want.centered(92, 235, 112, "OR ESC TO QUIT", 18);
    EXPECT_EQ("", first_difference(want.pixels, read_bytes(dir / "prompt.raw")));
}

// A critical error while the restore script's header is written leaves the
// prompt on the directory entry 0; space brings the run on once the install
// directory answers again.
TEST_F(Interruptions, DiskPromptOnADirectoryEntryCanBeLeft) {
    faults = "create:*restkes.bat:ENOMEDIUM:1";
    const RunResult r =
        run("key ENTER\nuntil STATE_PATH_ENTRY\nwait 1\nkey ENTER\n"
            "until STATE_WAIT_RETRY\nkey SPACE\nuntil STATE_FINISHED\nkey ESC\n");
    ASSERT_EQ(0, r.status) << r.err;
    // Without this flag the test would pass when the loop finds no space key at all.
    bool resumed = false;
    for (const TraceStep& s : r.steps)
        if (s.state == "STATE_WAIT_RETRY" && s.key == 57) {
            EXPECT_EQ("STATE_INSTALLING", s.next);
            EXPECT_EQ(0u, s.entry);
            resumed = true;
        }
    EXPECT_TRUE(resumed);
    ASSERT_TRUE(r.end.has_value());
    EXPECT_EQ(1, r.end->complete);
}

// SIGTERM ends the program as Esc does: through the closing steps, status 0,
// still leaving the user in the install directory after a complete run.
TEST_F(Interruptions, SigtermEndsThroughTheClosingSteps) {
    // The very long wait keeps the program on the end screen, so the signal ends the run and not
    // the end of the script.
    const RunResult r = run_and_terminate(
        "key ENTER\nuntil STATE_PATH_ENTRY\nwait 1\nkey ENTER\n"
        "until STATE_FINISHED\nwait 999999999\n",
        "state STATE_FINISHED");
    EXPECT_EQ(0, r.status) << r.err;
    ASSERT_TRUE(r.end.has_value());
    EXPECT_EQ(1, r.end->complete);
    EXPECT_EQ(fs::canonical(*find_nocase(c, "KEST")), fs::canonical(r.end->cwd));
    EXPECT_EQ("STATE_FINISHED", r.steps.back().state);
}

}  // namespace
