// SPDX-License-Identifier: GPL-2.0-or-later
// kest-restore after real installations in the demo world.
#include <algorithm>

#include "kest_version.h"
#include "testing/restore_fixture.h"
#include "tools/restore/script_reader.h"

namespace {

// Moves on by one character after each find, so overlapping matches count too: "aa" is in "aaa"
// twice. `part` must not be empty, as that would match at every position.
size_t count_of(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// The plain restore: it copies the originals back and leaves the backups and the added files where
// they are.
TEST_F(RestoreTest, AfterOneRunTheOriginalsComeBackAndBackKesStays) {
    install();
    // Taken before the restore, to show below that the backups are copied and not moved.
    const Tree backups = snapshot(kest() / "BACK_KES");
    const ToolRun r = restore({});
    EXPECT_EQ(0, r.status) << r.err;
    EXPECT_EQ("", r.err);
    EXPECT_EQ("", originals_differ());
    EXPECT_EQ("", tree_difference(backups, snapshot(kest() / "BACK_KES")));
    EXPECT_TRUE(fs::exists(kest() / "DATA" / "MISS39.DAT"));   // only --remove-added removes
    EXPECT_EQ("kest-restore: restored 8, failed 0\n", r.out);  // no progress lines off a terminal
}

// A second run finds the data disk's files already in place: it saves none of
// them, so BACK_KES and the script are those of the first run.
TEST_F(RestoreTest, AfterTwoRunsBackKesHoldsOnlyTheGamesFiles) {
    // The first run makes the backups; what it saved is the yardstick for the second.
    install();
    const Tree backups = snapshot(kest() / "BACK_KES");
    const std::string script = read_text(kest() / "restkes.bat");
    install(INSTALL_ALL, "again");
    EXPECT_EQ("", tree_difference(backups, snapshot(kest() / "BACK_KES")));
    // A script rewritten by the second run could name the data disk's files as originals, and a
    // restore would then put back the wrong ones.
    EXPECT_EQ(script, read_text(kest() / "restkes.bat"));
    const ToolRun r = restore({"--remove-added"});
    EXPECT_EQ(0, r.status) << r.err;
    // Compares the whole of drive C, so a file left over anywhere on it shows, not just one in the
    // game's directory.
    EXPECT_EQ("", tree_difference(pristine(), snapshot(c)));
}

TEST_F(RestoreTest, AfterARunStoppedWithEscAndCompleted) {
    // Leaves a partial installation for the next run to complete. The undo must then cover what
    // both runs did.
    install(INSTALL_THEN_ESC, "stopped");
    // If the stopped run had not written the script yet, the rest would test no more than a single
    // installation.
    ASSERT_TRUE(fs::exists(kest() / "restkes.bat"));
    install(INSTALL_ALL, "completed");
    const ToolRun r = restore({"--remove-added"});
    EXPECT_EQ(0, r.status) << r.err;
    EXPECT_EQ("", tree_difference(pristine(), snapshot(c)));
    EXPECT_TRUE(records().empty());
}

TEST_F(RestoreTest, AfterARunThatFailedOnAFullDisk) {
    // Makes drive C run out of space part-way through the installation.
    faults = "space:*/c/*:2500000";
    install("key ENTER\nuntil STATE_PATH_ENTRY\nwait 1\nkey ENTER\nuntil STATE_ASK_AGAIN\nkey N\n", "full");
    // The fault is meant for the installer; the restore is to run without it.
    faults.clear();
    ASSERT_FALSE(fs::exists(kest() / "DATA" / "MULTIOUT.DAT"));  // the run did not get that far
    // The script of a failed run is still one that can be carried out whole: no line of it may end
    // as a failure.
    const ToolRun r = restore({});
    EXPECT_EQ(0, r.status) << r.err;
    EXPECT_EQ("", originals_differ());
}

TEST_F(RestoreTest, TheDryRunListsEverythingAndChangesNothing) {
    install();
    // Covers the whole test directory and not just drive C, so that a change to anything else kept
    // there would show too.
    const Tree before = snapshot(dir);
    const ToolRun r = restore({"--dry-run", "--remove-added"}, "", "dry");
    EXPECT_EQ(0, r.status) << r.err;
    // Only the dry run's own output files are new.
    Tree after = snapshot(dir);
    // Left in, these three names would count as differences, though the test's own call made them.
    for (const char* name : {"dry.out", "dry.err", "dry.status"}) after.erase(name);
    EXPECT_EQ("", tree_difference(before, after));
    // The last line gives the sums: 59 counts files, so the line for the directory SAVE2 is not
    // part of it.
    for (const char* line : {"would restore DATA/HSPR-0-D.DAT from BACK_KES/HSPR-0-D.DAT\n",
                             "would restore MAIN.EXE from BACK_KES/MAIN.EXE\n", "would remove DATA/MISS39.DAT\n",
                             "would remove DATA/MULTIOPT.DAT\n", "would remove the directory SAVE2\n",
                             // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): one line, split for width
                             "would remove BACK_KES, restkes.bat and the record: the directory is then as it was "
                             "before the first installation\n",
                             "kest-restore: would restore 8, failed 0, would remove 59\n"})
        EXPECT_NE(std::string::npos, r.out.find(line)) << line << r.out;
    // Files that existed before are restored, never removed.
    EXPECT_EQ(std::string::npos, r.out.find("would remove DATA/HSPR-0-D.DAT"));
    // The line break put in front lets the first line of the output match as well. The summary's
    // "would restore 8" follows the program's name and so is not counted.
    EXPECT_EQ(8u, count_of("\n" + r.out, "\nwould restore "));
}

TEST_F(RestoreTest, RemoveAddedLeavesTheOriginalGameByteForByte) {
    install();
    // There must be a record first, or finding none at the end would prove nothing.
    ASSERT_EQ(1u, records().size());
    const ToolRun r = restore({"--remove-added"});
    EXPECT_EQ(0, r.status) << r.err;
    EXPECT_EQ("", r.err);
    EXPECT_EQ("", tree_difference(pristine(), snapshot(c)));
    EXPECT_TRUE(records().empty());
    EXPECT_NE(std::string::npos, r.out.find("removed BACK_KES, restkes.bat and the record"));

    // Undone already: nothing is said to stay that is not there, and
    // nothing left to do is no failure.
    const ToolRun again = restore({"--remove-added"});
    // This is the way out of read_script that counts no failure: no script, no BACK_KES and no
    // record, with --remove-added given.
    EXPECT_EQ(0, again.status) << again.err;
    EXPECT_EQ("", again.err);
    // The short word also finds "stays", so both forms of the message are ruled out.
    EXPECT_EQ(std::string::npos, again.out.find("stay")) << again.out;
    EXPECT_NE(std::string::npos, again.out.find("nothing of an installation is left here")) << again.out;
    EXPECT_EQ("", tree_difference(pristine(), snapshot(c)));
}

// A file the user changed is kept, with everything that the uninstall would
// still need; a saved game keeps SAVE2.
TEST_F(RestoreTest, AChangedFileIsKeptAndTheInstallersFilesStay) {
    install();
    write_text(kest() / "DATA" / "MISS39.DAT", "my own mission");
    // SAVE2 is looked up without regard to case, since its spelling on the host is not taken for
    // granted.
    write_text(*find_nocase(kest(), "SAVE2") / "GAME1.SAV", "saved");
    const ToolRun r = restore({"--remove-added"});
    // Keeping the user's files is the right outcome and no failure, so the status is 0.
    EXPECT_EQ(0, r.status) << r.err;
    EXPECT_EQ("my own mission", read_text(kest() / "DATA" / "MISS39.DAT"));
    EXPECT_EQ("saved", read_text(*find_nocase(kest(), "SAVE2") / "GAME1.SAV"));
    EXPECT_EQ("", originals_differ());
    // An added file that was not changed still goes: one kept file does not stop the removal of
    // the others.
    EXPECT_FALSE(fs::exists(kest() / "DATA" / "MISS17.DAT"));
    EXPECT_TRUE(fs::exists(kest() / "restkes.bat"));
    // The backups stay even though every original is back, because BACK_KES, the script and the
    // record go together or not at all.
    EXPECT_TRUE(fs::exists(kest() / "BACK_KES" / "MAIN.EXE"));
    EXPECT_EQ(1u, records().size());
    EXPECT_NE(std::string::npos, r.out.find("keep DATA/MISS39.DAT: changed since it was installed\n")) << r.out;
    EXPECT_NE(std::string::npos, r.out.find("keep the directory SAVE2: it is not empty\n")) << r.out;
    // The reasons are joined in the order in which remove_added finds them, files before
    // directories.
    EXPECT_NE(std::string::npos,
              r.out.find("BACK_KES, restkes.bat and the record stay: added files were kept; SAVE2 is not empty\n"))
        << r.out;
    // One less than the 59 of a full removal, for MISS39.DAT. The kept SAVE2 makes no difference,
    // as directories are not counted.
    EXPECT_NE(std::string::npos, r.out.find("removed 58\n")) << r.out;
}

// Without a record that can be trusted nothing is removed: the files that
// look like the data disk's are listed.
TEST_F(RestoreTest, WithoutAUsableRecordNothingIsRemoved) {
    // Each case spoils the record in one way and names the words that must explain it. `shape` is
    // a plain function pointer, so its lambdas cannot capture anything.
    struct Case {
        const char* name;
        void (*shape)(const fs::path& record);
        const char* says;
    } cases[] = {
        {"no record", [](const fs::path& record) { fs::remove(record); },
         "nothing is removed: there is no record"},
        {"a line added",
         [](const fs::path& record) { std::ofstream(record, std::ios::app) << "added MAIN.EXE\n"; },
         "names a destination twice"},
        {"a torn line", [](const fs::path& record) { std::ofstream(record, std::ios::app) << "added DATA\\MAP"; },
         "does not end with a whole line"},
        {"another directory",
         [](const fs::path& record) {
             std::string text = read_text(record);
             // Puts another directory in front of the recorded path: "dir /tmp/x" becomes "dir
             // /elsewhere/tmp/x", which is no longer the one being restored.
             text.replace(text.find("dir /"), 5, "dir /elsewhere/");
             write_text(record, text);
         },
         "is that of /elsewhere/"},
    };
    // Installed once; each case then starts from a copy of the result, so that no case sees what
    // the one before it restored or spoiled.
    install();
    const fs::path installed = dir / "installed";
    fs::copy(c, installed, fs::copy_options::recursive);
    const fs::path record = records().at(0);
    const std::string kept_record = read_text(record);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        fs::remove_all(c);
        fs::copy(installed, c, fs::copy_options::recursive);
        // Written anew for each case, since the first one deletes the record and the others change
        // it.
        write_text(record, kept_record);
        k.shape(record);
        const ToolRun r = restore({"--remove-added"});
        EXPECT_EQ(0, r.status) << r.err;
        EXPECT_NE(std::string::npos, r.out.find(k.says)) << r.out;
        // The record matters for the removal only: the originals come back from the script without
        // it.
        EXPECT_EQ("", originals_differ());
        EXPECT_TRUE(fs::exists(kest() / "DATA" / "MISS39.DAT"));
        EXPECT_TRUE(fs::exists(kest() / "restkes.bat"));
        EXPECT_NE(
            std::string::npos,
            r.out.find("candidate DATA/MISS39.DAT: the data disk's file, but the record cannot say it was added"));
        // The same 59 files that a usable record would have had removed; here they are listed, and
        // the summary says that none was removed.
        EXPECT_EQ(59u, count_of(r.out, "candidate "));
        EXPECT_NE(std::string::npos, r.out.find("removed 0\n"));
    }
}

// A fault of the fault plan stops a file's restore part-way: every game file
// is then as installed or as the game had it, nothing is left half written,
// and a second restore finishes the work.
TEST_F(RestoreTest, ARestoreInterruptedAtAFault) {
    install();
    const fs::path installed = dir / "installed";
    fs::copy(c, installed, fs::copy_options::recursive);
    // The two states in which a file may be found after a fault: as the installer left it, and as
    // the game had it before.
    const Tree as_installed = snapshot(installed / "KEST");
    const Tree as_before = snapshot(shared_world() / "c" / "KEST");
    // Each entry gives the operation that fails and the paths it fails for, and makes one restore
    // fail at a different step. The last entry joins two faults with a comma: as the temporary
    // file's own removal fails as well, it is left behind for the next restore to deal with.
    for (const char* plan :
         {"rename:*:EIO:3", "write:*.kest-restore:ENOSPC:2", "space:*/c/*:600000", "create:*/DATA/*:EACCES",
          "read:*/BACK_KES/MAIN.EXE:EIO:2", "flush:*/MAIN.EXE.kest-restore:EIO",
          "open:*/BACK_KES/RECONFIG.EXE:EACCES", "remove:*.kest-restore:EIO,rename:*/MAIN.EXE.kest-restore:EIO"}) {
        SCOPED_TRACE(plan);
        // A fresh copy each time, as the second restore at the end of the loop changes the tree.
        fs::remove_all(c);
        fs::copy(installed, c, fs::copy_options::recursive);
        const ToolRun r = restore({}, "KEST_FAULTS=" + quoted(plan));
        EXPECT_EQ(1, r.status) << r.out;
        EXPECT_GE(count_of(r.err, "\n"), 1u);
        // Equal counts mean that each line on stderr names the script line it belongs to, with no
        // stray message between them.
        EXPECT_EQ(count_of(r.err, "\n"), count_of(r.err, "kest-restore: restkes.bat line "));
        // A temporary file is left only where its own removal failed too
        // (as after a power cut); the next restore takes it away.
        Tree now = snapshot(kest());
        // Taken out before the comparison, as a temporary file matches neither state.
        std::erase_if(now, [](const auto& item) { return item.first.ends_with(".kest-restore"); });
        // A half-written file would equal neither tree. Comparing file by file allows a mix, with
        // some files restored and others not.
        for (const auto& [name, content] : now) {
            const bool old = as_before.contains(name) && as_before.at(name) == content;
            const bool new_one = as_installed.contains(name) && as_installed.at(name) == content;
            EXPECT_TRUE(old || new_one) << name;
        }
        EXPECT_EQ(as_installed.size(), now.size());  // nothing added, nothing lost
        // Run without the fault, over whatever the first one left.
        const ToolRun again = restore({}, "", "again");
        EXPECT_EQ(0, again.status) << again.err;
        EXPECT_EQ("", originals_differ());
        // Here the temporary files are not taken out first, so equal sizes show that none is left.
        EXPECT_EQ(as_installed.size(), snapshot(kest()).size());
    }
}

// Shows the difference between a line that names its file and a wildcard: only the first can tell
// that a backup is missing.
TEST_F(RestoreTest, AMissingBackupIsReportedAndTheOthersRestored) {
    install();
    fs::remove(kest() / "BACK_KES" / "MAIN.EXE");
    fs::remove(kest() / "BACK_KES" / "GAME39.DAT");  // the wildcard simply does not find it
    const ToolRun r = restore({});
    EXPECT_EQ(1, r.status);
    EXPECT_EQ("kest-restore: restkes.bat line 4: C:\\KEST\\BACK_KES\\MAIN.EXE does not exist\n", r.err);
    // Both files are still the installed ones, although just one of them was reported.
    EXPECT_EQ(" DATA/GAME39.DAT MAIN.EXE", originals_differ());
    // Of the 8 originals two have no backup, which leaves 6. The one that the wildcard passed over
    // is not a failure.
    EXPECT_EQ("kest-restore: restored 6, failed 1\n", r.out);
}

}  // namespace

namespace {

// A restore script is input from disk: whatever it says, nothing outside the
// game's directory and nothing in BACK_KES is written, and every line that is
// not carried out is reported.
TEST_F(RestoreTest, AHostileScriptWritesNothingOutsideTheGame) {
    // Stands for the rest of the host's disk: beside drive C and not below it, so no script may
    // read from it or write to it.
    const fs::path outside = dir / "outside";
    fs::create_directories(outside);
    write_text(outside / "secret.txt", "secret");
    fs::create_directories(kest() / "BACK_KES");
    write_text(kest() / "BACK_KES" / "MAP01.DAT", "saved map");
    // A link inside the game's directory that leads out of it. The script's path looks harmless,
    // so only the resolved path can tell.
    fs::create_directory_symlink(outside, kest() / "DATA" / "LINK");
    const std::string o = outside.string();
    // Ten bytes over the limit and without a line break, so that it is too large and also one
    // endless line.
    const std::string huge_line(SCRIPT_MAX_BYTES + 10, 'x');
    Bytes binary(5000);
    // Every hundredth byte is a line break, which makes 50 lines of 99 bytes each. The others
    // follow from the index alone, as 221 does for i = 1, so the test has the same input each
    // time.
    for (size_t i = 0; i < binary.size(); ++i) binary[i] = i % 100 == 99 ? '\n' : uint8_t(i * 7919 >> 3);
    struct Case {
        const char* name;
        std::string script;
        int status;
        std::string says;  // on stderr, or on stdout when the status is 0
    } cases[] = {
        {"onto the drive's root", "COPY C:\\KEST\\BACK_KES\\MAP01.DAT C:\\MAP01.DAT\r\n", 1,
         "line 1: C:\\MAP01.DAT lies outside the game's directory"},
        {"climbing out", "COPY C:\\KEST\\BACK_KES\\MAP01.DAT C:\\KEST\\..\\..\\..\\MAP01.DAT\r\n", 1,
         "lies outside the game's directory"},
        {"a host path outside", "COPY C:\\KEST\\BACK_KES\\MAP01.DAT " + o + "/x.dat\r\n", 1,
         "lies outside the game's directory"},
        {"through a link", "COPY C:\\KEST\\BACK_KES\\MAP01.DAT C:\\KEST\\DATA\\LINK\\x.dat\r\n", 1,
         "lies outside the game's directory"},
        {"reading from outside", "COPY " + o + "/secret.txt C:\\KEST\\DATA\\MAP01.DAT\r\n", 1,
         "secret.txt lies outside the game's directory"},
        {"into BACK_KES", "COPY C:\\KEST\\DATA\\MAP02.DAT C:\\KEST\\BACK_KES\\MAP02.DAT\r\n", 1,
         "lies in the backup directory"},
        {"onto the script", "COPY C:\\KEST\\BACK_KES\\MAP01.DAT C:\\KEST\\RESTKES.BAT\r\n", 1,
         "is the restore script itself"},
        {"onto itself", "COPY C:\\KEST\\DATA\\MAP02.DAT C:\\KEST\\data\\map02.dat\r\n", 1,
         "DATA/MAP02.DAT cannot be copied onto itself"},
        {"several onto one", "COPY C:\\KEST\\BACK_KES\\*.DAT C:\\KEST\\DATA\\ALL.DAT\r\n", 1,
         "copies several files onto the one file"},
        {"a drive that does not exist", "COPY Q:\\KEST\\MAP01.DAT C:\\KEST\\DATA\r\n", 1,
         "lies on a drive that does not exist"},
        {"no such target directory", "COPY C:\\KEST\\BACK_KES\\MAP01.DAT C:\\KEST\\NONE\\MAP01.DAT\r\n", 1,
         "C:\\KEST\\NONE\\MAP01.DAT: no such directory"},
        {"another command", "DEL C:\\KEST\\DATA\\*.DAT\r\n", 1, "line 1: not a COPY line"},
        {"binary", std::string(binary.begin(), binary.end()), 1, "not text"},
        {"huge", huge_line, 1, "restkes.bat: it is larger than 1 MiB; only its start is read"},
        {"a wildcard that matches nothing", "COPY C:\\KEST\\BACK_KES\\*.XYZ C:\\KEST\\DATA\r\n", 0,
         "restkes.bat line 1: C:\\KEST\\BACK_KES\\*.XYZ matches no file: nothing to copy"},
    };
    // Written before the snapshot so that the tree has an entry for the script, which the loop
    // reads with at().
    write_text(kest() / "restkes.bat", "");
    const Tree game = snapshot(c);
    const Tree elsewhere = snapshot(outside);
    // The cases need no reset between them: each must leave both trees as they were, and the next
    // one would show it if not.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        write_text(kest() / "restkes.bat", k.script);
        const ToolRun r = restore({});
        EXPECT_EQ(k.status, r.status) << r.err;
        // A note goes to stdout and a failure to stderr, so the status tells where to look.
        EXPECT_NE(std::string::npos, (k.status == 0 ? r.out : r.err).find(k.says)) << r.out << r.err;
        Tree now = snapshot(c);
        // The script is the one file the test itself changes, so its entry is set back before the
        // comparison.
        now["KEST/restkes.bat"] = game.at("KEST/restkes.bat");
        EXPECT_EQ("", tree_difference(game, now));
        EXPECT_EQ("", tree_difference(elsewhere, snapshot(outside)));
    }
}

TEST_F(RestoreTest, TheCommandLine) {
    // Status 2 is for a call that is refused, 1 for a restore that failed. The outputs are
    // compared whole, so an extra line fails the case too.
    struct Case {
        std::vector<std::string> arguments;
        int status;
        std::string out, err;
    } cases[] = {
        {{"--bogus"}, 2, "", "kest-restore: unknown option --bogus (see --help)\n"},
        {{"-n"}, 2, "", "kest-restore: unknown option -n (see --help)\n"},
        {{"C:\\KEST", "C:\\OTHER"}, 2, "", "kest-restore: more than one install path (see --help)\n"},
        {{"C:\\NOWHERE"}, 1, "", "kest-restore: C:\\NOWHERE: no such directory\n"},
        {{"--version"}, 0, std::string("kest-restore ") + kest_version + "\n", ""},
        {{"C:\\KEST"},
         1,
         "kest-restore: restored 0, failed 1\n",
         "kest-restore: there is no restore script restkes.bat in " + fs::canonical(kest()).string() + "\n"},
    };
    for (const Case& k : cases) {
        const ToolRun r = restore(k.arguments);
        EXPECT_EQ(k.status, r.status) << k.arguments[0];
        EXPECT_EQ(k.out, r.out) << k.arguments[0];
        EXPECT_EQ(k.err, r.err) << k.arguments[0];
    }
    const ToolRun help = restore({"--help"});
    EXPECT_EQ(0, help.status);
    EXPECT_TRUE(help.out.starts_with("usage: kest-restore [--dry-run] [--remove-added] [INSTALL_PATH]\n"));
    // KEST_DRIVE_C left out: the default path is on no drive.
    EXPECT_EQ(2, restore({}, "KEST_FAULTS=bogus").status);
    // Nothing installed here: there is nothing the data disk is needed for,
    // and nothing to do.
    const ToolRun no_disk = restore({"--remove-added"}, "KEST_DISK=" + quoted(dir.string()));
    // The disk given here is no data disk, yet that is no failure as long as nothing asks for it.
    EXPECT_EQ(0, no_disk.status) << no_disk.err;
    EXPECT_EQ(std::string::npos, no_disk.err.find("needs the data disk")) << no_disk.err;
}

// On a terminal every file gets its line as it is done.
TEST_F(RestoreTest, ProgressLinesOnATerminal) {
    install();
    // The command that is to run inside the terminal. It becomes one argument of the outer command
    // and is therefore quoted a second time there.
    const std::string inner = "cd " + quoted(disk.string()) + " && KEST_DRIVE_C=" + quoted(c.string()) +
                              " XDG_STATE_HOME=" + quoted(state().string()) + " " + quoted(KEST_RESTORE_BIN) +
                              " --remove-added";
    // `script` runs the command on a terminal of its own, which turns the progress lines on. With
    // -e it passes on the command's exit status, so the check below is one of kest-restore itself;
    // the copy of the session goes to /dev/null.
    const std::string cmd = "script -qec " + quoted(inner) + " /dev/null >" + quoted((dir / "tty.out").string());
    ASSERT_EQ(0, std::system(cmd.c_str()));  // NOLINT(cert-env33-c): the shell gives the program its redirections
    const std::string out = read_text(dir / "tty.out");
    // The lines end in "\r\n" because the terminal turns each line break into that pair.
    for (const char* line :
         {"restored DATA/HSPR-0-D.DAT\r\n", "restored MAIN.EXE\r\n", "removed DATA/MISS39.DAT\r\n",
          "removed the directory SAVE2\r\n", "kest-restore: restored 8, failed 0, removed 59\r\n"})
        EXPECT_NE(std::string::npos, out.find(line)) << line << out;
    EXPECT_EQ("", tree_difference(pristine(), snapshot(c)));
}

// A path typed as a host path: on drive C the script says C:\KEST and DOS
// could run it; on no drive it keeps the host path, and kest-restore runs it
// all the same.
TEST_F(RestoreTest, HostPathsTypedIntoThePathField) {
    // Seven backspaces, as many as C:\KEST has characters, so that the path is typed into an empty
    // field.
    std::string erase;
    for (int i = 0; i < 7; ++i) erase += "key BACKSPACE\n";
    const auto typed = [&](const fs::path& path) {
        return "key ENTER\nuntil STATE_PATH_ENTRY\nwait 1\n" + erase + "type " + path.string() +
               "\nkey ENTER\nuntil STATE_FINISHED\nkey ESC\n";
    };
    // Typed as a host path in small letters; the script must still come out with the DOS path in
    // capitals.
    const RunResult on_c = run(typed(c / "kest"), {}, "on-c");
    ASSERT_EQ(0, on_c.status) << on_c.err;
    EXPECT_EQ("", on_c.err);
    EXPECT_TRUE(
        read_text(kest() / "restkes.bat").starts_with("COPY C:\\KEST\\BACK_KES\\*.DAT C:\\KEST\\DATA\r\n"));
    ToolRun r = restore({"--remove-added"});
    EXPECT_EQ(0, r.status) << r.err;
    EXPECT_EQ("", tree_difference(pristine(), snapshot(c)));

    // Moves the game off drive C. From here on kest() names a directory that is gone, so the rest
    // of the test goes by `elsewhere`.
    const fs::path elsewhere = dir / "games";
    fs::create_directories(elsewhere);
    fs::rename(kest(), elsewhere / "KEST");
    const RunResult off = run(typed(elsewhere / "KEST"), {}, "off");
    ASSERT_EQ(0, off.status) << off.err;
    // The script holds the real spelling of the host path, while the message shows it in capitals,
    // so the two are expected separately.
    const std::string host = fs::canonical(elsewhere / "KEST").string();
    std::string shown = (elsewhere / "KEST").string();  // the path field shows capitals
    // The parameter is an unsigned char because toupper is not defined for negative values, which
    // a plain char may have.
    std::transform(shown.begin(), shown.end(), shown.begin(), [](unsigned char ch) { return std::toupper(ch); });
    EXPECT_EQ("kest-install: " + host + " lies on no DOS drive: only kest-restore can carry out " + shown +
                  "\\restkes.bat\n",
              off.err);
    // The host path keeps its slashes, and the part that the installer adds has backslashes, both
    // in one name.
    EXPECT_TRUE(read_text(elsewhere / "KEST" / "restkes.bat")
                    .starts_with("COPY " + host + "\\BACK_KES\\*.DAT " + host + "\\DATA\r\n"));
    // The path must be given: the game no longer lies where the default path points.
    r = restore({"--remove-added", (elsewhere / "KEST").string()}, "", "off-restore");
    EXPECT_EQ(0, r.status) << r.err;
    // Compared with the game's directory in the shared world, since this copy is not on drive C.
    EXPECT_EQ("", tree_difference(snapshot(shared_world() / "c" / "KEST"), snapshot(elsewhere / "KEST")));
}

// The drive lines and refusals of the shared file layer speak as kest-restore.
TEST_F(RestoreTest, EveryLineOnStderrStartsWithTheProgramsName) {
    install();
    // A home of its own, so that the drives come from the settings written here and not from those
    // of whoever runs the tests.
    const fs::path home = dir / "home";
    fs::create_directories(home / ".config" / "dosbox");
    fs::create_directories(dir / "d");
    std::ofstream(home / ".config" / "dosbox" / "dosbox-staging.conf")
        << "[autoexec]\nmount d \"" << (dir / "d").string() << "\"\n";
    const ToolRun listed = restore({"--dry-run"}, "HOME=" + quoted(home.string()));
    // Telling where drive D comes from is no failure, though it goes to stderr.
    EXPECT_EQ(0, listed.status) << listed.err;
    // The mount command is the second line of the file, after "[autoexec]". Nothing else may stand
    // on stderr.
    EXPECT_EQ(listed.err, "kest-restore: drive D: is " + (dir / "d").string() + " (from " +
                              (home / ".config" / "dosbox" / "dosbox-staging.conf").string() + ", line 2)\n");
    // A drive variable that names a missing directory is refused with status 2, as a wrong option
    // is.
    const ToolRun refused = restore({}, "KEST_DRIVE_E=" + quoted((dir / "nowhere").string()));
    EXPECT_EQ(2, refused.status);
    EXPECT_EQ(refused.err, "kest-restore: KEST_DRIVE_E=" + (dir / "nowhere").string() + ": no such directory\n");
}

}  // namespace
