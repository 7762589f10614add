// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/record/record_file.h"

#include <set>

#include "testing/restore_fixture.h"

namespace {

bool parses(const std::string& text, Record* record, std::string* problem) {
    return parse_record(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()), record, problem);
}

const std::string SUM_A(64, 'a');
const std::string SUM_B = std::string(63, '0') + "f";

TEST(RecordFile, ReadsWhatItWrites) {
    const std::string text = record_header("/home/me/dos/KEST") + record_line("SAVE2", true) +
                             record_line("DATA\\HSPR-0-D.DAT", false) + record_line("DATA\\MISS39.DAT", true) +
                             record_sum_line("installed", "DATA\\MISS39.DAT", {12, SUM_A}) +
                             record_sum_line("saved", "DATA\\HSPR-0-D.DAT", {0, SUM_B}) +
                             record_sum_line("installed", "DATA\\MISS39.DAT", {7, SUM_B});
    EXPECT_EQ(
        "kest-install record 2\ndir /home/me/dos/KEST\nadded SAVE2\nexisted DATA\\HSPR-0-D.DAT\n"
        "added DATA\\MISS39.DAT\ninstalled 12 " +
            SUM_A + " DATA\\MISS39.DAT\nsaved 0 " + SUM_B + " DATA\\HSPR-0-D.DAT\ninstalled 7 " + SUM_B +
            " DATA\\MISS39.DAT\n",
        text);
    Record record;
    std::string problem;
    ASSERT_TRUE(parses(text, &record, &problem)) << problem;
    EXPECT_EQ("/home/me/dos/KEST", record.dir);
    EXPECT_EQ((std::map<std::string, bool>{
                  {"SAVE2", true}, {"DATA\\HSPR-0-D.DAT", false}, {"DATA\\MISS39.DAT", true}}),
              record.added);
    // The last sum said of a destination is the one that holds.
    EXPECT_EQ((std::map<std::string, FileSum>{{"DATA\\MISS39.DAT", {7, SUM_B}}}), record.installed);
    EXPECT_EQ((std::map<std::string, FileSum>{{"DATA\\HSPR-0-D.DAT", {0, SUM_B}}}), record.saved);
    ASSERT_TRUE(parses(record_header("/a b/KEST"), &record, &problem)) << problem;
    EXPECT_TRUE(record.added.empty());
    // The first form, without sums, as older builds wrote it.
    ASSERT_TRUE(parses("kest-install record 1\ndir /g/KEST\nadded SAVE2\nexisted MAIN.EXE\n", &record, &problem))
        << problem;
    EXPECT_EQ((std::map<std::string, bool>{{"SAVE2", true}, {"MAIN.EXE", false}}), record.added);
    EXPECT_TRUE(record.installed.empty());
}

TEST(RecordFile, SumsOfKnownBytes) {
    const uint8_t abc[] = {'a', 'b', 'c'};
    EXPECT_EQ((FileSum{3, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"}), sum_of_bytes(abc));
    EXPECT_EQ((FileSum{0, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"}),
              sum_of_bytes(std::span<const uint8_t>()));
}

TEST(RecordFile, ADamagedRecordSaysWhy) {
    const std::string head = "kest-install record 1\ndir /g/KEST\n";
    struct Case {
        std::string text;
        const char* problem;
    } cases[] = {
        {"", "it does not end with a whole line"},
        {head + "added MAIN.EXE", "it does not end with a whole line"},
        {"kest-install record 3\ndir /g\n", "it does not start with \"kest-install record 2\""},
        {"kest-install record 1\n", "it does not name the install directory"},
        {"kest-install record 1\ndir KEST\n", "line 2 does not name the install directory"},
        {head + "removed MAIN.EXE\n", "line 3 is neither \"added\", \"existed\", \"installed\" nor \"saved\""},
        {head + "added MAIN.EXE\ninstalled 5 " + SUM_A + " RECONFIG.EXE\n",
         "line 4 gives the sum of a destination not named before it"},
        {head + "installed 5 " + SUM_A + " MAIN.EXE\nadded MAIN.EXE\n",
         "line 3 gives the sum of a destination not named before it"},
        {head + "added MAIN.EXE\ninstalled 5 " + SUM_A.substr(1) + "g MAIN.EXE\n",
         "line 4 has a damaged size or checksum"},
        {head + "added MAIN.EXE\nsaved 5 " + SUM_A.substr(1) + " MAIN.EXE\n",
         "line 4 has a damaged size or checksum"},
        {head + "added MAIN.EXE\nsaved 05 " + SUM_A + " MAIN.EXE\n", "line 4 has a damaged size or checksum"},
        {head + "added MAIN.EXE\nsaved -5 " + SUM_A + " MAIN.EXE\n", "line 4 has a damaged size or checksum"},
        {head + "added MAIN.EXE\nsaved 1234567890123456 " + SUM_A + " MAIN.EXE\n",
         "line 4 has a damaged size or checksum"},
        {head + "added MAIN.EXE\ninstalled 5 " + SUM_A + "\n",
         "line 4 does not give a size, a checksum and a name"},
        {head + "added MAIN.EXE\ninstalled 5\n", "line 4 does not give a size, a checksum and a name"},
        {head + "added MAIN.EXE\nexisted MAIN.EXE\n", "line 4 names a destination twice"},
        {head + "added \n", "line 3 names no destination"},
        {head + "added MA\tIN.EXE\n", "line 3 names no destination"},
        {head + std::string("added M\0N\n", 10), "line 3 names no destination"},
        {head + "added MAIN.EXE\r\n", "line 3 names no destination"},
    };
    for (const Case& c : cases) {
        Record record;
        std::string problem;
        EXPECT_FALSE(parses(c.text, &record, &problem)) << c.text;
        EXPECT_EQ(c.problem, problem) << c.text;
    }
}

TEST(RecordFile, NamesAreSafeAndTellDirectoriesApart) {
    const std::vector<std::string> dirs = {
        "/home/me/dos/KEST",     "/home/me/dos/kest",       "/",
        "/home/me/dos/KEST/..x", "/media/Ma clé/jeux/KEST", std::string("/") + std::string(300, 'a')};
    std::set<std::string> names;
    for (const std::string& d : dirs) {
        const std::string name = record_file_name(d);
        EXPECT_EQ(name, record_file_name(d));
        EXPECT_TRUE(name.ends_with(".record")) << name;
        EXPECT_LE(name.size(), 40u + 1 + 16 + 7) << name;
        EXPECT_NE('.', name[0]) << name;
        for (char ch : name)
            EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(ch)) || ch == '.' || ch == '-' || ch == '_')
                << name;
        names.insert(name);
    }
    EXPECT_EQ(dirs.size(), names.size());
    EXPECT_TRUE(record_file_name("/home/me/dos/KEST").starts_with("home_me_dos_KEST-"));
}

using RecordKeeping = RestoreTest;

std::string record_text(const std::vector<fs::path>& records) {
    return records.size() == 1 ? read_text(records[0]) : "(" + std::to_string(records.size()) + " records)";
}

// Written before the run's first destination, all at once, and never changed
// by a later run: what an earlier run installed stays added. The sums of what
// a run wrote follow at its end; a run that writes the same bytes again adds
// nothing.
TEST_F(RecordKeeping, TheFirstAnswerForEachDestinationIsKept) {
    install(INSTALL_THEN_ESC, "stopped");
    const std::string after_stop = record_text(records());
    const std::string dir_line = "dir " + fs::canonical(kest()).string() + "\n";
    EXPECT_TRUE(after_stop.starts_with("kest-install record 2\n" + dir_line +
                                       "added SAVE2\nadded BACK_KES\n"
                                       "existed RECONFIG.EXE\nexisted MAIN.EXE\nadded DATA\\MMULTI.DAT\n"))
        << after_stop;
    Record stopped;
    std::string problem;
    ASSERT_TRUE(parse_record(Bytes(after_stop.begin(), after_stop.end()), &stopped, &problem)) << problem;
    EXPECT_EQ(69u, stopped.added.size());  // every destination of the run, before the first was written
    // The three files the stopped run wrote, and the two originals it saved.
    EXPECT_EQ(3u, stopped.installed.size());
    EXPECT_EQ(sum_of_bytes(read_bytes(kest() / "DATA" / "MMULTI.DAT")), stopped.installed.at("DATA\\MMULTI.DAT"));
    EXPECT_EQ(sum_of_bytes(read_bytes(kest() / "MAIN.EXE")), stopped.installed.at("MAIN.EXE"));
    EXPECT_EQ(sum_of_bytes(read_bytes(shared_world() / "c" / "KEST" / "MAIN.EXE")), stopped.saved.at("MAIN.EXE"));
    EXPECT_EQ(2u, stopped.saved.size());

    install(INSTALL_ALL, "completed");
    const std::string after_all = record_text(records());
    EXPECT_TRUE(after_all.starts_with(after_stop));
    install(INSTALL_ALL, "again");
    EXPECT_EQ(after_all, record_text(records()));
    Record record;
    const Bytes bytes(after_all.begin(), after_all.end());
    ASSERT_TRUE(parse_record(bytes, &record, &problem)) << problem;
    EXPECT_EQ(69u, record.added.size());  // 2 directories and 67 files
    EXPECT_EQ(67u, record.installed.size());
    EXPECT_EQ(8u, record.saved.size());
    EXPECT_EQ(sum_of_bytes(read_bytes(kest() / "DATA" / "HSPR-0-D.DAT")),
              record.installed.at("DATA\\HSPR-0-D.DAT"));
    for (const char* existed : {"RECONFIG.EXE", "MAIN.EXE", "DATA\\HSPR-0-D.DAT", "DATA\\HSPR-0-D.TAB",
                                "DATA\\SOUND-D.DAT", "DATA\\GAME39.DAT", "DATA\\GAME08.DAT", "DATA\\MAP08.DAT"})
        EXPECT_FALSE(record.added.at(existed)) << existed;
    EXPECT_TRUE(record.added.at("DATA\\SOUND-D.TAB"));
    EXPECT_TRUE(record.added.at("DATA\\MISS39.DAT"));
}

// A record that cannot be written costs one line on stderr and nothing else
// (and the install log, kept beside it, one more).
TEST_F(RecordKeeping, ARecordThatCannotBeWrittenChangesNothingElse) {
    install(INSTALL_ALL, "kept");
    const Tree normal = snapshot(c);
    fs::remove_all(state());
    fs::remove_all(c);
    fs::copy(shared_world() / "c", c, fs::copy_options::recursive);
    write_text(state(), "a file where the directory would be");
    const RunResult r = run(INSTALL_ALL, {}, "unkept");
    EXPECT_EQ(0, r.status);
    const std::string where = (state() / "kest-install").string();
    EXPECT_EQ("kest-install: the record of added files is not kept (" + where +
                  ": Not a directory); kest-restore --remove-added will only list what it would remove\n"
                  "kest-install: no install log is kept (" +
                  where + ": Not a directory)\n",
              r.err);
    EXPECT_EQ("", tree_difference(normal, snapshot(c)));
}

}  // namespace
