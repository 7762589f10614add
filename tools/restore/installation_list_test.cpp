// SPDX-License-Identifier: GPL-2.0-or-later
// Undoing and checking an installation on the word of the record's
// checksums, without the data disk; and the records that cannot be trusted.
#include <fstream>
#include <regex>

#include "testing/restore_fixture.h"

namespace {

// Runs the restore tool on fresh installations and compares its exit status, its output and the
// tree it leaves with what the record's checksums should allow. Each test installs first, may then
// edit the record or the game's files, and calls the tool through from_home, where no data disk is
// to be found and the sums alone must decide. Runs within a test share one tree, so their order
// matters: a run that must remove nothing comes before the one that needs everything still there.
size_t occurrences(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

class RecordSums : public RestoreTest {
protected:
    // A home directory with no data disk in it, and no mount points to find one.
    fs::path home() {
        fs::create_directories(dir / "home");
        fs::create_directories(dir / "no-media");
        return dir / "home";
    }
    // Points the search at an empty directory, so that a disk mounted on the machine running the
    // tests cannot turn up and decide instead of the sums.
    std::string no_media() const { return "KEST_MEDIA_ROOTS=" + quoted((dir / "no-media").string()); }
    ToolRun from_home(const std::vector<std::string>& arguments, const std::string& tag = "home") {
        return restore_in(home(), arguments, no_media(), tag);
    }
    // at() throws when there is no record, so call this only after install() and before the record
    // is removed.
    fs::path record() const { return records().at(0); }
    // The record as an older build wrote it: the first form, no sums.
    void make_old_form() {
        std::string text = read_text(record());
        // Drops the sum lines whole, newline included, so that no blank lines are left behind.
        text = std::regex_replace(text, std::regex("(installed|saved) [^\n]*\n"), "");
        // Overwrites the start of the text without looking for the form's name, so the record must
        // begin with it; the 2 becomes a 1 and the length stays the same.
        text.replace(0, std::string("kest-install record 2").size(), "kest-install record 1");
        write_text(record(), text);
    }
};

TEST_F(RecordSums, RemoveAddedNeedsNoDataDisk) {
    install();
    const ToolRun r = from_home({"--remove-added"});
    EXPECT_EQ(0, r.status) << r.err;
    EXPECT_EQ("", r.err);
    EXPECT_EQ("", tree_difference(pristine(), snapshot(c)));
    EXPECT_TRUE(records().empty());
}

// Without sums the data disk decides, as before; without it nothing added goes.
TEST_F(RecordSums, AnOldFormRecordFallsBackOnTheDataDisk) {
    install();
    make_old_form();
    const ToolRun listed = from_home({"--list"}, "list");
    EXPECT_EQ(1, listed.status);
    EXPECT_NE(std::string::npos, listed.out.find("added DATA/MISS39.DAT: cannot be checked: the record holds no "
                                                 "checksum of it, and "))
        << listed.out;

    // Found in the current directory, and through the mount points.
    EXPECT_EQ(0, restore({"--list"}, "", "list-here").status);
    const ToolRun mounted = restore_in(home(), {"--list"},
                                       "KEST_MEDIA_ROOTS=" + quoted(disk.parent_path().string()), "mounted");
    EXPECT_EQ(0, mounted.status) << mounted.out;
    // The added files stay because nothing proves them to be the installation's, while the
    // originals must still be whole afterwards. What this run keeps is what the last run, with the
    // disk at hand, has to remove.
    const ToolRun away = from_home({"--remove-added"}, "away");
    EXPECT_EQ(1, away.status);
    EXPECT_NE(std::string::npos, away.err.find("--remove-added needs the data disk for what the record holds no "
                                               "checksum of: "))
        << away.err;
    EXPECT_TRUE(fs::exists(kest() / "DATA" / "MISS39.DAT"));
    EXPECT_EQ("", originals_differ());
    EXPECT_EQ(59u,
              occurrences(away.out,
                          "the record holds no checksum of it, and without the data disk it cannot be checked"));

    const ToolRun r = restore({"--remove-added"});
    EXPECT_EQ(0, r.status) << r.err;
    EXPECT_EQ("", tree_difference(pristine(), snapshot(c)));
}

// A sum that does not read is a damaged record: nothing goes, and one line
// says why. A sum that reads but does not match keeps its file alone.
TEST_F(RecordSums, DamagedOrWrongChecksums) {
    install();
    // A reference copy kept apart from c, since the runs below work on c itself.
    const fs::path installed = dir / "installed";
    fs::copy(c, installed, fs::copy_options::recursive);
    const std::string kept = read_text(record());
    const std::string miss39 = " DATA\\MISS39.DAT\n";
    // The inner find skips to the installed lines, as the same name may stand on other lines of
    // the record before them. The match starts at the space before the name, so at - 1 is the last
    // character of the sum.
    const size_t at = kept.find(miss39, kept.find("\ninstalled "));
    ASSERT_NE(std::string::npos, at);
    const size_t line_start = kept.rfind('\n', at) + 1;
    const uint32_t line = static_cast<uint32_t>(occurrences(kept.substr(0, line_start), "\n")) + 1;

    std::string damaged = kept;
    damaged[at - 1] = 'g';
    write_text(record(), damaged);
    const ToolRun r = from_home({"--remove-added"}, "damaged");
    for (const auto& [name, content] : snapshot(installed / "KEST"))
        EXPECT_TRUE(fs::exists(kest() / name)) << name;
    EXPECT_NE(std::string::npos, r.out.find("removed 0\n")) << r.out;
    EXPECT_EQ(1u, occurrences(r.out, "nothing is removed: "));
    EXPECT_NE(std::string::npos,
              r.out.find("is damaged: line " + std::to_string(line) + " has a damaged size or checksum\n"))
        << r.out;
    EXPECT_EQ(1, from_home({"--list"}, "damaged-list").status);

    std::string wrong = kept;
    // The sum still reads but is sure to differ: 0 becomes 1, and anything else becomes 0. The
    // damaged run removed nothing, so the whole installation is there again for this one, which
    // removes 58 of the 59 added files and keeps MISS39.DAT.
    wrong[at - 1] = wrong[at - 1] == '0' ? '1' : '0';
    write_text(record(), wrong);
    const ToolRun w = from_home({"--remove-added"}, "wrong");
    EXPECT_EQ(0, w.status) << w.err;
    EXPECT_NE(std::string::npos, w.out.find("keep DATA/MISS39.DAT: changed since it was installed\n")) << w.out;
    EXPECT_NE(std::string::npos, w.out.find("removed 58\n")) << w.out;
    EXPECT_EQ(read_bytes(installed / "KEST" / "DATA" / "MISS39.DAT"), read_bytes(kest() / "DATA" / "MISS39.DAT"));
    EXPECT_EQ("", originals_differ());
}

TEST_F(RecordSums, ListTellsWhatChanged) {
    install();
    const ToolRun whole = from_home({"--list"}, "whole");
    EXPECT_EQ(0, whole.status) << whole.err;
    EXPECT_EQ(70u, occurrences(whole.out, "\n"));  // a line per destination, and the verdict
    EXPECT_NE(std::string::npos, whole.out.find("added directory SAVE2: there\n"));
    EXPECT_NE(std::string::npos, whole.out.find("replaced MAIN.EXE: as installed\n"));
    EXPECT_NE(std::string::npos, whole.out.find("added DATA/MISS39.DAT: as installed\n"));
    EXPECT_TRUE(whole.out.ends_with("installed and intact: all 69 destinations as installed\n")) << whole.out;

    write_text(kest() / "DATA" / "MISS39.DAT", "my own mission");
    fs::remove(kest() / "DATA" / "MISS17.DAT");
    // The copy in BACK_KES holds the original's bytes, so MAIN.EXE now matches the saved sum and
    // no longer the installed one.
    fs::copy_file(kest() / "BACK_KES" / "MAIN.EXE", kest() / "MAIN.EXE", fs::copy_options::overwrite_existing);
    const ToolRun edited = from_home({"--list"}, "edited");
    EXPECT_EQ(1, edited.status);
    for (const char* line :
         {"added DATA/MISS39.DAT: changed since it was installed\n", "added DATA/MISS17.DAT: missing\n",
          "replaced MAIN.EXE: original back in place\n", "replaced RECONFIG.EXE: as installed\n"})
        EXPECT_NE(std::string::npos, edited.out.find(line)) << line << edited.out;
    EXPECT_TRUE(edited.out.ends_with(
        "not as installed: 1 changed, 1 missing, 1 with the original back; 66 of 69 destinations as installed\n"))
        << edited.out;

    fs::remove(record());
    const ToolRun none = from_home({"--list"}, "none");
    EXPECT_EQ(1, none.status);
    EXPECT_TRUE(none.out.starts_with("not installed or not known: there is no record of this directory"))
        << none.out;

    // Status 2 sets a refused command line apart from the 1 of a listing that finds fault. The
    // record is gone by now, yet the message is about the options and not about that.
    const ToolRun both = from_home({"--list", "--remove-added"}, "both");
    EXPECT_EQ(2, both.status);
    EXPECT_EQ("kest-restore: --list goes with neither --dry-run nor --remove-added (see --help)\n", both.err);
}

}  // namespace
