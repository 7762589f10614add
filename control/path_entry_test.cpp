// SPDX-License-Identifier: GPL-2.0-or-later
// The install-path field: what it shows while typing, and which paths pass.
#include "testing/installer_run_fixture.h"

namespace {

// Runs the installer on scripted keys and checks both the picture of the path field and the state
// that Enter leads to. The PathField cases type into the default path, dump the screen and compare
// it with a picture that path_screen draws over the title. The PathCheck cases look at the trace
// instead and read where the path step went. PathDefault does the same with the game left in
// place. In the two sets of cases the script has to answer N at the question, because a refused
// path and a failed check both end there.
Screen path_screen(const Bytes& title, const std::string& text) {
    // At most the last 24 characters are visible. With 30 characters the drawing starts at
    // character 6, and the cursor stands at 216 + 8 * 24 = 408; an empty text leaves it at 216.
    const size_t shown = std::min<size_t>(text.size(), 24);
    Screen s(title);
    s.centered(88, 235, 66, "PLEASE ENTER INSTALL PATH", 18);
    s.text(216, 176, text.substr(text.size() - shown), 255);
    s.text(uint16_t(216 + 8 * shown), 176, "_", 18);
    return s;
}

uint32_t keystrokes(const std::vector<std::string>& lines) {
    uint32_t n = 0;
    // A "type " line counts one keystroke for each character after its five-character prefix, and
    // any other line counts as one. So "type BBB" adds 3 and "key BACKSPACE" adds 1.
    for (const std::string& l : lines) n += l.starts_with("type ") ? uint32_t(l.size() - 5) : 1u;
    return n;
}

struct FieldCase {
    const char* name;
    friend void PrintTo(const FieldCase& c, std::ostream* os) { *os << c.name; }
    std::vector<std::string> keys;
    std::string text;  // what the field holds afterwards
};

class PathField : public InstallerRun, public testing::WithParamInterface<FieldCase> {};

// With no game on C: every path is refused, so each case ends on the question.
TEST_P(PathField, ShowsTheEndOfTheText) {
    const FieldCase& p = GetParam();
    fs::remove_all(c / "KEST");
    std::string script = "key ENTER\nuntil STATE_PATH_ENTRY\nwait 1\n";
    for (const std::string& k : p.keys) script += k + "\n";
    // The wait is one longer than the number of keystrokes, so that the last key is on the screen
    // when it is dumped: three backspaces give "wait 4", no keys give "wait 1".
    script += "wait " + std::to_string(keystrokes(p.keys) + 1) + "\ndump " + dump_path("field.raw") +
              "\nkey ENTER\nuntil STATE_ASK_AGAIN\nkey N\n";
    const RunResult r = run(script);
    ASSERT_EQ(0, r.status) << r.err;
    const Bytes got = read_bytes(dir / "field.raw");
    EXPECT_EQ("", first_difference(path_screen(title, p.text).pixels, got));
    // This is in screen pixels, half the units path_screen uses: 216 becomes 108 and a character
    // is 4 wide. For the 7 characters of C:\KEST the cursor starts at 108 + 28 = 136.
    const int cursor = 108 + 4 * int(std::min<size_t>(p.text.size(), 24));
    // A dump of the wrong size has already failed the comparison above; indexing it here could
    // read past its end. The loop then tests the cursor's three pixels at a fixed place, without
    // relying on Screen to draw them.
    if (got.size() == SCREEN_BYTES) {
        for (int x = cursor; x < cursor + 3; ++x) EXPECT_EQ(18, got[size_t(92 * 320 + x)]) << x;
    }
    bool refused = false;
    // The path step can appear several times in the trace, so one step that leads to the file
    // error is enough.
    for (const TraceStep& s : r.steps) refused |= s.state == "STATE_PATH_ENTRY" && s.next == "STATE_FILE_ERROR";
    EXPECT_TRUE(refused);
}

// With the 7 characters of the default path this fills the field to 350. In StopsAt350 the three
// Bs then find no room, the backspace leaves 349 and C brings it back to 350, so a B that got in
// would show in the text.
const std::string A343(343, 'A');
const std::string TWENTY_THREE = "\\GAMES\\KESTRAVOL\\DISK02";

INSTANTIATE_TEST_SUITE_P(
    Cases, PathField,
    testing::Values(
        FieldCase{"Default", {}, "C:\\KEST"},
        FieldCase{"LowerCaseBecomesCapitals",
                  {"key BACKSPACE", "key BACKSPACE", "key BACKSPACE", "key BACKSPACE", "type kest\\a-z_`"},
                  "C:\\KEST\\A-Z_`"},
        FieldCase{"ThreeBackspaces", {"key BACKSPACE", "key BACKSPACE", "key BACKSPACE"}, "C:\\K"},
        FieldCase{"EightBackspaces",
                  {"key BACKSPACE", "key BACKSPACE", "key BACKSPACE", "key BACKSPACE", "key BACKSPACE",
                   "key BACKSPACE", "key BACKSPACE", "key BACKSPACE"},
                  ""},
        FieldCase{"ThirtyCharacters", {"type " + TWENTY_THREE}, "C:\\KEST" + TWENTY_THREE},
        FieldCase{"ThirtyThenBackspace",
                  {"type " + TWENTY_THREE, "key BACKSPACE"},
                  "C:\\KEST" + TWENTY_THREE.substr(0, 22)},
        FieldCase{"StopsAt350",
                  {"type " + A343, "type BBB", "key BACKSPACE", "type C"},
                  "C:\\KEST" + A343.substr(0, 342) + "C"},
        FieldCase{
            "IgnoredKeys", {"key ESC", "key TAB", "key LEFT", "key F1", "key 0x1C 10", "type {|}~"}, "C:\\KEST"}),
    [](const auto& info) { return std::string(info.param.name); });

struct CheckCase {
    const char* name;
    friend void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.name; }
    std::vector<std::string> keys;
    const char* next;  // the state the path step leads to
};

class PathCheck : public InstallerRun, public testing::WithParamInterface<CheckCase> {};

// Started in a directory that holds the screen files and a file named "C":
// the one-character path is refused without looking, a file is accepted.
TEST_P(PathCheck, DecidesTheNextState) {
    // The relative paths of the cases, "data", "data/mtit.dat" and "C", are looked up from this
    // directory, which is why the run starts here.
    const fs::path start = dir / "start";
    fs::create_directories(start / "data");
    for (const char* f : {"mpalette.dat", "mpointer.dat", "mpointer.tab", "mtit.dat"})
        fs::copy_file(disk / "data" / f, start / "data" / f);
    // The file has to exist, or the refusal of "C" could come from a failed lookup and not from
    // the length of the path.
    write_text(start / "C", "a file");
    std::string script = "key ENTER\nuntil STATE_PATH_ENTRY\nwait 1\n";
    for (const std::string& k : GetParam().keys) script += k + "\n";
    script += "key ENTER\nuntil STATE_ASK_AGAIN\nkey N\n";
    const RunResult r = run(script, start);
    ASSERT_EQ(0, r.status) << r.err;
    // Later matches overwrite earlier ones, so what remains is the outcome of the last path step,
    // the one that Enter ended.
    std::string next;
    for (const TraceStep& s : r.steps)
        if (s.state == "STATE_PATH_ENTRY") next = s.next;
    EXPECT_EQ(GetParam().next, next);
}

// Six backspaces take the 7 characters of C:\KEST down to "C".
const std::vector<std::string> SIX_BACKSPACES(6, "key BACKSPACE");
std::vector<std::string> erase_then(const std::string& typed) {
    // Seven backspaces empty the default path. For an empty text no "type" line follows, so Enter
    // meets an empty field.
    std::vector<std::string> k(7, "key BACKSPACE");
    if (!typed.empty()) k.push_back("type " + typed);
    return k;
}

// An accepted path goes on to the check, which finds no game in these
// places, so every case still ends on the question.
INSTANTIATE_TEST_SUITE_P(
    Cases, PathCheck,
    testing::Values(CheckCase{"Empty", erase_then(""), "STATE_FILE_ERROR"},
                    CheckCase{"OneCharacterThatExists", SIX_BACKSPACES, "STATE_FILE_ERROR"},
                    CheckCase{"Missing", erase_then("c:\\nowhere"), "STATE_FILE_ERROR"},
                    CheckCase{"AFileIsAccepted", erase_then("data/mtit.dat"), "STATE_CHECK_ORIGINAL"},
                    CheckCase{"RelativeDirectory", erase_then("data"), "STATE_CHECK_ORIGINAL"}),
    [](const auto& info) { return std::string(info.param.name); });

// Enter at once accepts the default path where the game is.
using PathDefault = InstallerRun;

TEST_F(PathDefault, EnterAtOnceAcceptsTheDefault) {
    const RunResult r =
        run("key ENTER\nuntil STATE_PATH_ENTRY\nwait 1\nkey ENTER\n"
            "until STATE_INSTALLING\nkey ESC\n");
    ASSERT_EQ(0, r.status) << r.err;
    // The steps are read by position below, so a shorter trace must stop the test here.
    ASSERT_GE(r.steps.size(), 3u);
    EXPECT_EQ("STATE_PATH_ENTRY", r.steps[1].state);
    EXPECT_EQ("STATE_CHECK_ORIGINAL", r.steps[1].next);
    EXPECT_EQ("STATE_INSTALLING", r.steps[2].next);
}

}  // namespace
