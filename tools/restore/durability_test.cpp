// SPDX-License-Identifier: GPL-2.0-or-later
// A name is relied on only once its directory is synced: a directory sync
// that fails is a write error of the operation that needed it, and what the
// run leaves is still put back whole.
#include "testing/restore_fixture.h"

namespace {

class Durability : public RestoreTest {
protected:
    void fresh() {
        std::error_code ec;
        fs::remove_all(c, ec);
        fs::remove_all(state(), ec);
        fs::copy(shared_world() / "c", c, fs::copy_options::recursive);
    }

    RunResult batch(const std::string& tag, const std::string& faults = "") {
        extra_env = "KEST_HOST=batch" + (faults.empty() ? "" : " KEST_FAULTS='" + faults + "'");
        RunResult r = run("", {}, tag);
        extra_env.clear();
        return r;
    }
};

struct SyncCase {
    const char* name;
    const char* faults;     // failing the sync of one directory, seen as a flush of its path
    bool before_first;      // before the first original saved is overwritten
    bool first_copy_named;  // the first copy has its name in BACK_KES: its rename came first
};

TEST_F(Durability, AFailedDirectorySyncStopsTheInstallationAndLosesNothing) {
    const SyncCase cases[] = {
        // A temporary's directory is synced once, after its rename: the
        // first sync of BACK_KES follows the first copy's rename to the
        // original's name, the second the second copy's.
        {"BACK_KES after the first copy is renamed", "flush:*/KEST/BACK_KES:EIO:1", true, true},
        {"BACK_KES after the second copy is renamed", "flush:*/KEST/BACK_KES:EIO:2", false, true},
        {"DATA after an added file is created", "flush:*/KEST/DATA:EIO", false, true},
        // The game's folder is synced after the script is renamed (1), SAVE2
        // made (2), BACK_KES made (3), and the script that names the first
        // copy renamed (4).
        // Stopped before BACK_KES is made, the script's first line names it:
        // nothing was saved, so there is nothing for that line to copy.
        {"the game's folder after the script is renamed", "flush:*/KEST:EIO:1", true, false},
        {"the game's folder after BACK_KES is made", "flush:*/KEST:EIO:3", true, false},
        {"the game's folder after the script names the first copy", "flush:*/KEST:EIO:4", true, true},
    };
    // The first original saved: it is never overwritten before its copy is durable.
    const Bytes original = read_bytes(shared_world() / "c" / "KEST" / "RECONFIG.EXE");
    for (const SyncCase& k : cases) {
        SCOPED_TRACE(k.name);
        fresh();
        const RunResult r = batch("install", k.faults);
        EXPECT_EQ(1, r.status) << r.err;
        if (k.before_first) {
            EXPECT_EQ(original, read_bytes(kest() / "RECONFIG.EXE"));
        }
        EXPECT_EQ(k.first_copy_named, fs::exists(kest() / "BACK_KES" / "RECONFIG.EXE"));
        EXPECT_FALSE(fs::exists(kest() / "BACK_KES" / "BACKUP.TMP"));
        // A copy whose rename was done but not made durable is left over,
        // named by no script: nothing else may differ.
        const ToolRun back = restore({"--remove-added"}, "", "back");
        EXPECT_EQ(0, back.status) << back.out << back.err;
        const Tree now = snapshot(c);
        for (const auto& [name, content] : pristine()) {
            const auto found = now.find(name);
            EXPECT_TRUE(found != now.end() && found->second == content) << name;
        }
    }
}

TEST_F(Durability, KestRestoreRemovesNothingWhenARestoredNameIsNotDurable) {
    fresh();
    ASSERT_EQ(0, batch("install").status);
    const ToolRun r = restore({"--remove-added"}, "KEST_FAULTS='flush:*/KEST/DATA:EIO'");
    EXPECT_EQ(1, r.status) << r.out << r.err;
    EXPECT_NE(std::string::npos, r.out.find("nothing is removed: not every original was restored")) << r.out;
    EXPECT_TRUE(fs::exists(kest() / "BACK_KES"));
    const ToolRun again = restore({"--remove-added"}, "", "again");
    EXPECT_EQ(0, again.status) << again.out << again.err;
    EXPECT_EQ("", tree_difference(pristine(), snapshot(c)));
}

// A power cut after the record was made but before its first line was
// durable leaves it empty; nothing was installed on its word yet.
TEST_F(Durability, AnEmptyRecordIsBegunAgain) {
    fresh();
    ASSERT_EQ(0, batch("first").status);
    ASSERT_EQ(1u, records().size());
    const fs::path record = records().front();
    fresh();
    fs::create_directories(record.parent_path());
    write_text(record, "");
    const RunResult r = batch("install");
    EXPECT_EQ(0, r.status) << r.err;
    EXPECT_EQ(std::string::npos, r.err.find("record of added files is not kept")) << r.err;
    EXPECT_TRUE(read_text(record).starts_with("kest-install record")) << read_text(record);
    const ToolRun back = restore({"--remove-added"});
    EXPECT_EQ(0, back.status) << back.out << back.err;
    EXPECT_EQ("", tree_difference(pristine(), snapshot(c)));
}

TEST_F(Durability, KestRestoreTakesAnEmptyRecordForNone) {
    fresh();
    ASSERT_EQ(0, batch("install").status);
    ASSERT_EQ(1u, records().size());
    write_text(records().front(), "");
    const ToolRun r = restore({"--remove-added"});
    EXPECT_NE(std::string::npos, r.out.find("nothing is removed: there is no record of this directory")) << r.out;
    EXPECT_EQ(std::string::npos, r.out.find("damaged")) << r.out;
    EXPECT_EQ("", originals_differ());
    EXPECT_TRUE(fs::exists(kest() / "DATA" / "MISS39.DAT"));
}

}  // namespace
