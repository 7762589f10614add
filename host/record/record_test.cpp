// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/record/record_file.h"

#include <set>

#include "testing/restore_fixture.h"

namespace {

bool parses(const std::string& text, Record* record, std::string* problem) {
    // The span views the string's own bytes, with its size rather than a terminator, so a text
    // with a NUL inside reaches the parser whole.
    return parse_record(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()), record, problem);
}

TEST(RecordFile, ReadsWhatItWrites) {
    // SAVE2 comes first here although it sorts after the DATA names: the text keeps the order of
    // the calls, while the parsed map below is compared by name alone.
    const std::string text = record_header("/home/me/dos/KEST") + record_line("SAVE2", true) +
                             record_line("DATA\\HSPR-0-D.DAT", false) + record_line("DATA\\MISS39.DAT", true);
    EXPECT_EQ(
        "kest-install record 1\ndir /home/me/dos/KEST\nadded SAVE2\nexisted DATA\\HSPR-0-D.DAT\n"
        "added DATA\\MISS39.DAT\n",
        text);
    Record record;
    std::string problem;
    ASSERT_TRUE(parses(text, &record, &problem)) << problem;
    EXPECT_EQ("/home/me/dos/KEST", record.dir);
    EXPECT_EQ((std::map<std::string, bool>{
                  {"SAVE2", true}, {"DATA\\HSPR-0-D.DAT", false}, {"DATA\\MISS39.DAT", true}}),
              record.added);
    // The directory has a space in it, and `record` still holds three destinations from the parse
    // above, so the empty map also shows that parsing drops what the Record held before.
    ASSERT_TRUE(parses(record_header("/a b/KEST"), &record, &problem)) << problem;
    EXPECT_TRUE(record.added.empty());
}

// The wording matters as much as the refusal, since the keeper passes it on to the user when it
// gives up on a damaged record.
TEST(RecordFile, ADamagedRecordSaysWhy) {
    const std::string head = "kest-install record 1\ndir /g/KEST\n";
    struct Case {
        std::string text;
        const char* problem;
    } cases[] = {
        {"", "it does not end with a whole line"},
        {head + "added MAIN.EXE", "it does not end with a whole line"},
        {"kest-install record 2\ndir /g\n", "it does not start with \"kest-install record 1\""},
        {"kest-install record 1\n", "it does not name the install directory"},
        {"kest-install record 1\ndir KEST\n", "line 2 does not name the install directory"},
        {head + "removed MAIN.EXE\n", "line 3 is neither \"added\" nor \"existed\""},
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

// The paths are chosen to strain the name: two that differ only in case, the root with no names in
// it, a last name that starts with dots, a space and an accented letter, and one of 301
// characters.
TEST(RecordFile, NamesAreSafeAndTellDirectoriesApart) {
    const std::vector<std::string> dirs = {
        "/home/me/dos/KEST",     "/home/me/dos/kest",       "/",
        "/home/me/dos/KEST/..x", "/media/Ma clé/jeux/KEST", std::string("/") + std::string(300, 'a')};
    std::set<std::string> names;
    for (const std::string& d : dirs) {
        const std::string name = record_file_name(d);
        EXPECT_EQ(name, record_file_name(d));
        EXPECT_TRUE(name.ends_with(".record")) << name;
        // At most 40 characters of readable text, a dash, 16 of hash and the 7 of ".record": 64 in
        // all, however long the path is.
        EXPECT_LE(name.size(), 40u + 1 + 16 + 7) << name;
        // A leading dot would hide the record from a plain directory listing.
        EXPECT_NE('.', name[0]) << name;
        for (char ch : name)
            EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(ch)) || ch == '.' || ch == '-' || ch == '_')
                << name;
        names.insert(name);
    }
    // A set drops equal names, so equal sizes mean that no two directories share a record file.
    EXPECT_EQ(dirs.size(), names.size());
    EXPECT_TRUE(record_file_name("/home/me/dos/KEST").starts_with("home_me_dos_KEST-"));
}

using RecordKeeping = RestoreTest;

// With no record, or several, the result is a count such as "(0 records)", which fails the checks
// for a header and shows the reason in their output.
std::string record_text(const std::vector<fs::path>& records) {
    return records.size() == 1 ? read_text(records[0]) : "(" + std::to_string(records.size()) + " records)";
}

// Written as the entries are installed, and never changed by a later run:
// what an earlier run installed stays added.
TEST_F(RecordKeeping, TheFirstAnswerForEachDestinationIsKept) {
    install(INSTALL_THEN_ESC, "stopped");
    const std::string after_stop = record_text(records());
    // The record names the canonical path, so a link on the way to the test directory has to be
    // resolved before the texts can match.
    const std::string dir_line = "dir " + fs::canonical(kest()).string() + "\n";
    EXPECT_TRUE(after_stop.starts_with("kest-install record 1\n" + dir_line +
                                       "added SAVE2\nadded BACK_KES\n"
                                       "existed RECONFIG.EXE\nexisted MAIN.EXE\nadded DATA\\MMULTI.DAT\n"))
        << after_stop;
    install(INSTALL_ALL, "completed");
    const std::string after_all = record_text(records());
    // Later runs only append, so the stopped run's text must survive byte for byte as the start of
    // the longer one.
    EXPECT_TRUE(after_all.starts_with(after_stop));
    // Nothing is appended this time: every destination is already noted, and a sum equal to the
    // one on record gets no new line.
    install(INSTALL_ALL, "again");
    EXPECT_EQ(after_all, record_text(records()));
    Record record;
    std::string problem;
    const Bytes bytes(after_all.begin(), after_all.end());
    ASSERT_TRUE(parse_record(bytes, &record, &problem)) << problem;
    EXPECT_EQ(69u, record.added.size());  // 2 directories and 67 files
    // By now all of these exist whatever their origin, so only the first run's answer can still
    // tell them apart.
    for (const char* existed : {"RECONFIG.EXE", "MAIN.EXE", "DATA\\HSPR-0-D.DAT", "DATA\\HSPR-0-D.TAB",
                                "DATA\\SOUND-D.DAT", "DATA\\GAME39.DAT", "DATA\\GAME08.DAT", "DATA\\MAP08.DAT"})
        EXPECT_FALSE(record.added.at(existed)) << existed;
    // SOUND-D.TAB was added while SOUND-D.DAT was there before: the answer is per file, not per
    // pair.
    EXPECT_TRUE(record.added.at("DATA\\SOUND-D.TAB"));
    EXPECT_TRUE(record.added.at("DATA\\MISS39.DAT"));
}

// A record that cannot be written costs one line on stderr and nothing else.
TEST_F(RecordKeeping, ARecordThatCannotBeWrittenChangesNothingElse) {
    install(INSTALL_ALL, "kept");
    const Tree normal = snapshot(c);
    // Both the state and the installed tree go back to their start, so that the second run differs
    // from the first only in having no place for its record.
    fs::remove_all(state());
    fs::remove_all(c);
    fs::copy(shared_world() / "c", c, fs::copy_options::recursive);
    // Making the state directory itself finds that the name exists and goes on; making
    // kest-install below it then fails with ENOTDIR, the reason quoted in the expected message.
    write_text(state(), "a file where the directory would be");
    const RunResult r = run(INSTALL_ALL, {}, "unkept");
    EXPECT_EQ(0, r.status);
    // The whole of stderr is compared, so a second complaint for a later destination would fail
    // here.
    EXPECT_EQ("kest-install: the record of added files is not kept (" + (state() / "kest-install").string() +
                  ": Not a directory); kest-restore --remove-added will only list what it would remove\n",
              r.err);
    EXPECT_EQ("", tree_difference(normal, snapshot(c)));
}

}  // namespace
