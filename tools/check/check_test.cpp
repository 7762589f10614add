// SPDX-License-Identifier: GPL-2.0-or-later
// kest-install --verify and --dry-run in the demo world.
#include <sstream>

#include "rnc/rnc_pack.h"
#include "tools/check/disk_check.h"
#include "testing/restore_fixture.h"

namespace {

// getline drops the newlines, and a closing one makes no extra line: "a\n\nb\n" gives three lines,
// the middle one empty, and empty text gives none.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The newline put before the text and those around the wanted line make only whole lines match:
// "b" is found in "a\nb\n" but not in "ab\n". A last line that lacks its newline is not found.
bool has_line(const std::string& text, const std::string& line) {
    return ("\n" + text).find("\n" + line + "\n") != std::string::npos;
}

class Checks : public RestoreTest {
protected:
    // Hands the arguments and settings to run through the fixture's args and extra_env, and clears
    // both afterwards so that a later run in the same test does not inherit them.
    RunResult kest_install(const std::vector<std::string>& arguments, const std::string& settings = "",
                           const fs::path& start = {}, const std::string& tag = "check") {
        args = arguments;
        extra_env = settings;
        RunResult r = run("", start, tag);
        args.clear();
        extra_env.clear();
        return r;
    }
    // A copy of the data disk, to damage.
    fs::path copied_disk() {
        fs::path copy = dir / "disk";
        // Copied only while there is no copy yet, so a second call in the same test gives back the
        // copy with its damage still in it.
        if (!fs::exists(copy)) fs::copy(disk, copy, fs::copy_options::recursive);
        return copy;
    }
};

TEST(StoredFileProblem, EveryDamageOfAPackedFileIsNamed) {
    Bytes plain(3000);
    // The pattern repeats every 13 bytes (0, 7, 1, 8, 2, ...), which gives the packer something to
    // shorten.
    for (size_t i = 0; i < plain.size(); ++i) plain[i] = static_cast<uint8_t>(i * 7 % 13);
    Bytes packed;
    ASSERT_EQ(0, pack_rnc(plain, packed));
    // Each damage below is done to a fresh copy of these bytes, so the test ends here if they are
    // not sound to begin with.
    ASSERT_EQ("", stored_file_problem(packed, true));
    EXPECT_EQ("", stored_file_problem(plain, false));  // a plain file has nothing to check
    EXPECT_EQ("not a packed file (no RNC method-1 header)", stored_file_problem(plain, true));

    Bytes cut = packed;
    // The header is untouched and now claims one byte more than is left. The length is compared
    // before either check value, so this message comes first.
    cut.pop_back();
    EXPECT_EQ("holds " + std::to_string(cut.size()) + " bytes, its header says " + std::to_string(packed.size()),
              stored_file_problem(cut, true));
    Bytes flipped = packed;
    // The byte lies past the header and the length is unchanged, so the packed check value is the
    // first to fail and nothing is unpacked.
    flipped[RNC_HEADER_SIZE + 5] ^= 0x10;
    EXPECT_EQ("packed data do not match their check value", stored_file_problem(flipped, true));
    // The unpacked check value (bytes 12 and 13 of the header) alone wrong.
    Bytes wrong_crc = packed;
    // The packed check value covers only the bytes after the header, so this damage gets past it
    // and past the unpacking, to the last check.
    wrong_crc[12] ^= 0x01;
    EXPECT_EQ("unpacked data do not match their check value", stored_file_problem(wrong_crc, true));
    // A header that claims one byte more than the data unpack to.
    Bytes longer = packed;
    // Byte 7 is the lowest of the big-endian unpacked size. 3000 is 0x0BB8, so adding one to 0xB8
    // gives 3001 without a carry; a plain size whose low byte is 0xFF would need one.
    longer[7] = static_cast<uint8_t>(longer[7] + 1);
    EXPECT_EQ("does not unpack to the " + std::to_string(plain.size() + 1) + " bytes its header says",
              stored_file_problem(longer, true));
}

TEST_F(Checks, VerifyFindsAFlippedByteOfAPackedFileOnACopiedDisk) {
    // Nothing is installed yet, which is no failure: the status then comes from the data disk
    // alone.
    const RunResult sound = kest_install({"--verify"});
    EXPECT_EQ(0, sound.status) << sound.out << sound.err;
    EXPECT_TRUE(has_line(sound.out, "data disk: all 88 files sound")) << sound.out;
    EXPECT_TRUE(has_line(sound.out, "installed files: the data disk is not installed in C:\\KEST")) << sound.out;

    const fs::path copy = copied_disk();
    Bytes main_exe = read_bytes(*find_nocase(copy / "datadisk", "MAIN.EXE"));
    // The middle of the file lies in the packed data, not in the header, so it is the packed check
    // value that fails.
    main_exe[main_exe.size() / 2] ^= 0x04;
    write_bytes(*find_nocase(copy / "datadisk", "MAIN.EXE"), main_exe);
    fs::remove(*find_nocase(copy / "datadisk", "MISS39.DAT"));
    const RunResult bad = kest_install({"--verify", copy.string()}, "", {}, "bad");
    EXPECT_EQ(1, bad.status);
    // The whole output is compared: the 86 sound files must print nothing, and the two bad ones
    // must come in the manifest's order. The missing file still counts among the 88.
    EXPECT_EQ(
        "datadisk/MAIN.EXE: packed data do not match their check value\n"
        "datadisk/MISS39.DAT: missing\n"
        "data disk: 2 files of 88 bad\n"
        "installed files: the data disk is not installed in C:\\KEST\n",
        bad.out);
}

TEST_F(Checks, VerifyChecksTheInstalledFilesAgainstTheDisk) {
    install();
    // The 67 files are the run's 69 entries without its two directories, which are not compared.
    const RunResult whole = kest_install({"--verify"});
    EXPECT_EQ(0, whole.status) << whole.out;
    EXPECT_TRUE(has_line(whole.out, "installed files: all 67 in C:\\KEST as on the data disk")) << whole.out;
    // One file is changed and one removed while the other 65 stay as installed. At least one must
    // still match, or the report would be that the data disk is not installed.
    write_text(kest() / "DATA" / "MISS39.DAT", "edited");
    fs::remove(kest() / "DATA" / "MISS17.DAT");
    const RunResult changed = kest_install({"--verify"}, "", {}, "changed");
    EXPECT_EQ(1, changed.status);
    EXPECT_TRUE(has_line(changed.out, "C:\\KEST\\DATA\\MISS39.DAT: differs from the data disk's")) << changed.out;
    EXPECT_TRUE(has_line(changed.out, "C:\\KEST\\DATA\\MISS17.DAT: not installed")) << changed.out;
    EXPECT_TRUE(has_line(changed.out, "installed files: 2 files of 67 in C:\\KEST not as on the data disk"))
        << changed.out;
}

// The preview changes nothing, and a real run then does what it listed.
TEST_F(Checks, DryRunWritesNothingAndARealRunDoesWhatItSaid) {
    for (const std::string language : {"en", "fr"}) {
        SCOPED_TRACE(language);
        // The real run of the first language leaves its files behind, so both directories are made
        // anew before the second.
        fs::remove_all(c);
        fs::remove_all(state());
        fs::copy(shared_world() / "c", c, fs::copy_options::recursive);
        fs::create_directories(state());
        const Tree game = snapshot(c);
        const RunResult dry = kest_install({"--dry-run"}, "KEST_LANGUAGE=" + language, {}, "dry-" + language);
        EXPECT_EQ(0, dry.status) << dry.out << dry.err;
        EXPECT_EQ("", tree_difference(game, snapshot(c)));
        EXPECT_TRUE(snapshot(state()).empty());

        const RunResult real = kest_install({}, "KEST_HOST=batch KEST_LANGUAGE=" + language, {},
                                            "real-" + language);
        ASSERT_EQ(0, real.status) << real.err;
        std::vector<std::string> listed, done;
        for (const std::string& line : lines_of(dry.out)) {
            // The entries' lines begin with a bracketed counter; the heading and the summary do
            // not.
            if (!line.starts_with("[")) continue;
            // "[3/69] RECONFIG.EXE would be copied, ..." is "[3/69] RECONFIG.EXE copied".
            std::string said = line.substr(0, line.find(','));
            const size_t would = said.find(" would be ");
            // The text found is ten characters long, and taking out nine leaves one space before
            // "copied". A line such as "[2/69] BACK_KES already there" does not have it and stays
            // whole.
            if (would != std::string::npos) said.erase(would, 9);
            listed.push_back(said);
        }
        // Each line on stderr starts with the program's name; the list on stdout does not.
        std::vector<std::string> summary;
        // The 14 characters dropped are the program's name, the colon and the space.
        for (const std::string& line : lines_of(real.err))
            if (line.starts_with("kest-install: ")) summary.push_back(line.substr(14));
        for (const std::string& line : summary)
            if (line.starts_with("[")) done.push_back(line);
        EXPECT_EQ(done, listed);
        const std::string saved = *std::find_if(summary.begin(), summary.end(),
                                                [](const std::string& l) { return l.ends_with("\\BACK_KES"); });
        // Turns the real run's "saved in" into the preview's "would be saved in", then looks for
        // the result as a whole line.
        EXPECT_TRUE(has_line(dry.out, std::string(saved).insert(saved.find(" saved"), " would be"))) << saved;
        // The script's lines, each as the file holds it.
        std::string script;
        const std::vector<std::string> out = lines_of(dry.out);
        auto at = std::find(out.begin(), out.end(), "restore script C:\\KEST\\restkes.bat would hold:");
        ASSERT_NE(out.end(), at);
        // The script ends at the first line without the two-space indent. Its blank line is
        // printed as two spaces, so it does not end the loop and becomes an empty line again. Each
        // line gets back the CR LF it has in the file.
        for (++at; at != out.end() && at->starts_with("  "); ++at) script += at->substr(2) + "\r\n";
        EXPECT_EQ(script, read_text(kest() / "restkes.bat"));
    }
}

TEST_F(Checks, DryRunAfterAnInstallationAndWhenItWouldStop) {
    install();
    // MAIN.EXE has a backup from the first installation and counts as kept. DATA\MMULTI.DAT has
    // none and already equals the data disk's file, so there is nothing to save.
    const RunResult again = kest_install({"--dry-run"});
    EXPECT_EQ(0, again.status);
    for (const char* line :
         {"[2/69] BACK_KES already there",
          "[4/69] MAIN.EXE would be unpacked, over the data disk's own file; BACK_KES keeps the game's from an "
          "earlier run",
          "[5/69] DATA\\MMULTI.DAT would be unpacked, over the data disk's own file: nothing to save",
          "0 originals would be saved in C:\\KEST\\BACK_KES, 8 kept there from an earlier run"})
        EXPECT_TRUE(has_line(again.out, line)) << line << again.out;

    fs::create_directories(c / "EMPTY");
    struct Case {
        std::string settings;
        int status;
        std::string line;
    } cases[] = {
        {"KEST_PATH=C:\\\\NOWHERE", 1, "would stop at once: THE PATH ENTERED IS INCORRECT ! (C:\\NOWHERE)"},
        {"KEST_PATH=C:\\\\EMPTY", 1, ""},
        {"KEST_PATH=" + quoted("C:\\~"), 2, ""},
        {"KEST_LANGUAGE=de", 2, ""},
    };
    // Status 1 is a preview that says on stdout why the installation would stop at once; status 2
    // is a setting refused with a single line on stderr.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.settings);
        const RunResult r = kest_install({"--dry-run"}, k.settings, {}, "stop");
        EXPECT_EQ(k.status, r.status) << k.settings << r.out << r.err;
        if (k.status == 1) {
            EXPECT_NE(std::string::npos, r.out.find("would stop at once: ")) << r.out;
        }
        if (!k.line.empty()) {
            EXPECT_TRUE(has_line(r.out, k.line)) << r.out;
        }
        if (k.status == 2) {
            EXPECT_EQ(1u, lines_of(r.err).size()) << r.err;
        }
    }
    EXPECT_EQ(2, kest_install({"--dry-run", "--verify"}).status);
}

// An installation that would begin is a success of the preview, even when it
// would stop on the way; one that would stop before its first file is not.
TEST_F(Checks, DryRunFailsOnlyForAnInstallationThatWouldStopAtOnce) {
    const fs::path missing = copied_disk();
    // This file is entry 15, so 14 entries are previewed before the stop and the status is still
    // 0.
    ASSERT_TRUE(fs::remove(missing / "datadisk" / "GAME39.DAT"));
    struct Case {
        const char* what;
        std::string settings;
        fs::path start;
        int status;
        const char* line;
    } cases[] = {
        {"a missing file of the data disk", "", missing, 0,
         "would stop at [15/69]: CANT FIND FILE: datadisk\\GAME39.DAT"},
        {"room for the first files only", "KEST_FAULTS=" + quoted("space:*/c/*:300000"), disk, 0,
         "would stop at [4/69]: "},
        {"no room for the first file", "KEST_FAULTS=" + quoted("space:*/c/*:10"), disk, 1,
         "would stop at once, at [3/69]: "},
        {"free space that cannot be read", "KEST_FAULTS=" + quoted("statfs:*:EIO"), disk, 1,
         "the free space of C:\\KEST cannot be read: the installation would stop at once"},
    };
    // The cases share one game directory without a reset, since a preview writes nothing there.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const RunResult r = kest_install({"--dry-run"}, k.settings, k.start, "preview");
        EXPECT_EQ(k.status, r.status) << r.out << r.err;
        // The expected text is only the beginning of a line: the newline in front ties it to a
        // line's start, and what follows, such as the reason after "[4/69]: ", is left open.
        EXPECT_NE(std::string::npos, ("\n" + r.out).find(std::string("\n") + k.line)) << r.out;
    }
}

}  // namespace
