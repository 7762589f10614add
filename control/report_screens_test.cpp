// SPDX-License-Identifier: GPL-2.0-or-later
// The reports that lead to the ask-again question, answered with yes and
// then with no.
#include "testing/installer_run_fixture.h"

namespace {

// Drives the installer into each report screen twice in one run and checks the trace and the
// picture. A case prepares the trouble through a fault string, a change to the game directory or a
// bad path, and the script then goes from the language screen to the question. There it dumps the
// screen, presses the other language's yes key, then the right one, repeats the path and answers
// N. The trace must show both reports and the three answers in that order, and the dump must equal
// the title with the report and the question drawn on it.
struct Line {
    uint16_t left, right, row;
    std::string text;
    uint8_t colour;
};

struct ReportCase {
    const char* name;
    friend void PrintTo(const ReportCase& c, std::ostream* os) { *os << c.name; }
    bool french;
    // Each line needs its own newline, because "key ENTER" is appended directly. The second pass
    // through the path field types the same lines again.
    const char* typed;  // script lines typed into the path field
    const char* faults;
    // Called without a null test, so a case that changes nothing passes keep_game.
    void (*shape)(const fs::path& kest);
    const char* report_state;
    std::vector<Line> lines;
    bool installs;  // the run gets as far as installing entries
};

void keep_game(const fs::path&) {}
// Deletes the maps from the given number up to 59, so 51 leaves those below it and removes nine.
// Numbers under 10 get a leading zero, as in MAP07.DAT. The result of find_nocase is dereferenced
// untested, so each of these files has to be there.
void remove_maps(const fs::path& kest, int from) {
    for (int n = from; n <= 59; ++n) {
        const std::string name = (n < 10 ? "MAP0" : "MAP") + std::to_string(n) + ".DAT";
        fs::remove(*find_nocase(*find_nocase(kest, "DATA"), name));
    }
}

class ReportScreens : public InstallerRun, public testing::WithParamInterface<ReportCase> {};

TEST_P(ReportScreens, AskAgainThenEnd) {
    const ReportCase& p = GetParam();
    // A null pointer leaves the faults of the fixture as they are.
    if (p.faults) faults = p.faults;
    p.shape(*find_nocase(c, "KEST"));
    const std::string language = p.french ? "key F\nkey ENTER\n" : "key ENTER\n";
    // The other language's yes key first: it must do nothing.
    const std::string yes = p.french ? "key Y\nwait 1\nkey O\n" : "key O\nwait 1\nkey Y\n";
    const std::string path = std::string("until STATE_PATH_ENTRY\nwait 1\n") + p.typed + "key ENTER\n";
    const RunResult r = run(language + path + "until STATE_ASK_AGAIN\nwait 1\ndump " + dump_path("report.raw") +
                            "\n" + yes + path + "until STATE_ASK_AGAIN\nkey N\n");
    ASSERT_EQ(0, r.status) << r.err;

    // These point into r.steps, which stays unchanged for the rest of the test, so they remain
    // valid and their addresses follow the order of the steps.
    std::vector<const TraceStep*> reports, answers;
    for (const TraceStep& s : r.steps) {
        if (s.state == p.report_state) reports.push_back(&s);
        // Steps of the question that polled no key are left out. What remains is the wrong yes
        // key, the right one and N.
        if (s.state == "STATE_ASK_AGAIN" && s.key != 0) answers.push_back(&s);
    }
    ASSERT_EQ(2u, reports.size());
    for (const TraceStep* s : reports) {
        EXPECT_EQ("STATE_ASK_AGAIN", s->next);
        // The trace is written after the step has run, and the report step has by then set both
        // counters back to 0.
        EXPECT_EQ(0u, s->entry);
        EXPECT_EQ(0u, s->count);
    }
    ASSERT_EQ(3u, answers.size());
    // Scan code 21 is Y, 24 is O and 49, further down, is N. The wrong yes key must leave the
    // state where it is.
    EXPECT_EQ(p.french ? 21u : 24u, answers[0]->key);
    EXPECT_EQ("STATE_ASK_AGAIN", answers[0]->next);
    EXPECT_EQ(p.french ? 24u : 21u, answers[1]->key);
    EXPECT_EQ("STATE_PATH_ENTRY", answers[1]->next);
    EXPECT_EQ(49u, answers[2]->key);
    // N becomes Esc inside the step, which ends the loop, so no step may follow it. The trace
    // still shows 49 because the key is saved before the step runs.
    EXPECT_EQ(answers[2], &r.steps.back());
    ASSERT_TRUE(r.end.has_value());
    // With no complete install the closing steps do not change directory, so the run must end
    // where it started, on the data disk.
    EXPECT_EQ(0, r.end->complete);
    EXPECT_EQ(fs::canonical(disk), fs::canonical(r.end->cwd));

    if (p.installs) {  // the second run starts again at entry 0 with an empty bar
        // Both addresses lie in the same vector, so comparing them finds the first installing step
        // after the yes answer.
        const TraceStep* first_of_second_run = nullptr;
        for (const TraceStep& s : r.steps)
            if (&s > answers[1] && s.state == "STATE_INSTALLING") {
                first_of_second_run = &s;
                break;
            }
        ASSERT_NE(nullptr, first_of_second_run);
        // The step is traced after its entry is done, so starting from 0 shows as 1 here. A
        // counter kept from the first run would give a higher number.
        EXPECT_EQ(1u, first_of_second_run->entry);
        EXPECT_EQ(1u, first_of_second_run->count);
    }

    // The question is drawn without restoring the background, so the lines of the report must
    // still be there with it.
    Screen want(title);
    for (const Line& l : p.lines) want.centered(l.left, l.right, l.row, l.text, l.colour);
    want.centered(92, 235, 96, p.french ? "VOULEZ-VOUS RELANCER L'INSTALLATION " : "DO YOU WISH TO INSTALL AGAIN ",
                  19);
    want.centered(92, 235, 104, p.french ? " OUI / NON ?" : " YES / NO ?", 17);
    EXPECT_EQ("", first_difference(want.pixels, read_bytes(dir / "report.raw")));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, ReportScreens,
    testing::Values(
        ReportCase{"BadPath", false, "type X\n", nullptr, keep_game, "STATE_FILE_ERROR",
                   {{88, 235, 66, "THE PATH ENTERED IS INCORRECT !", 18}}, false},
        ReportCase{"BadPathFrench", true, "type X\n", nullptr, keep_game, "STATE_FILE_ERROR",
                   {{88, 235, 66, "LE CHEMIN SPECIFIE EST INVALIDE!", 18}}, false},
        ReportCase{"OriginalMissing", false, "", nullptr, [](const fs::path& k) { remove_maps(k, 1); },
                   "STATE_ORIGINAL_MISSING",
                   {{92, 235, 84, "ORIGINAL KESTRAVOL NEEDS", 18}, {92, 235, 90, "TO BE INSTALLED", 18}},
                   false},
        ReportCase{"OriginalIncomplete", false, "", nullptr,
                   [](const fs::path& k) { remove_maps(k, 51); }, "STATE_ORIGINAL_INCOMPLETE",
                   {{92, 235, 84, " ORIGNIAL KESTRAVOL HAS", 18},
                    {92, 235, 90, "NOT BEEN INSTALLED PROPERLY", 18}},
                   false},
        ReportCase{"MissingSource", false, "", "stat:*/datadisk/GAME39.DAT:ENOENT", keep_game,
                   "STATE_FILE_ERROR",
                   {{88, 235, 66, "CANT FIND FILE:", 18}, {92, 235, 84, "datadisk\\GAME39.DAT ", 255}},
                   true},
        // The programs' volume fills up; the restore script keeps room, so that
        // the second run gets as far as the first.
        ReportCase{"DiskFullFrench", true, "", "space:*/c/KEST/*.EXE:300000", keep_game, "STATE_DISK_FULL",
                   {{88, 224, 66, "PAS ASSEZ D'ESPACE DISQUE DISPONIBLE", 18}}, true}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

}  // namespace
