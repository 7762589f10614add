// SPDX-License-Identifier: GPL-2.0-or-later
// The title screen: its texts, the flag frame, the choice of language by
// keys and mouse, and the pointer in every frame.
#include "testing/installer_run_fixture.h"
#include "screen/shapes.h"

namespace {

const char* const ENGLISH_PROMPT = "PLEASE ENTER INSTALL PATH";
const char* const FRENCH_PROMPT = "SPECIFIEZ LE CHEMIN D'INSTALLATION";

Screen title_screen(const Bytes& title) {
    Screen s(title);
    s.centered(92, 235, 92, "LEFT CLICK ON A FLAG TO INSTALL", 19);
    s.centered(92, 235, 104, "CLIQUEZ (GAUCHE) SUR UN DRAPEAU", 18);
    s.centered(92, 235, 112, "POUR L'INSTALLATION", 18);
    return s;
}

Screen path_screen(const Bytes& title, bool french, const std::string& field = "C:\\KEST") {
    Screen s(title);
    s.centered(88, 235, 66, french ? FRENCH_PROMPT : ENGLISH_PROMPT, 18);
    s.text(216, 176, field, 255);
    s.text(uint16_t(216 + 8 * field.size()), 176, "_", 18);
    return s;
}

using TitleScreen = InstallerRun;

TEST_F(TitleScreen, ShowsItsTextsAndFramesTheEnglishFlag) {
    const RunResult r = run("wait 1\ndump " + dump_path("start.raw") + "\nkey F\nwait 2\ndump " +
                            dump_path("french.raw") + "\nkey ESC\n");
    ASSERT_EQ(0, r.status) << r.err;
    ASSERT_TRUE(r.end.has_value());  // Esc here writes nothing and stays put
    EXPECT_EQ(0, r.end->complete);
    EXPECT_EQ(fs::canonical(disk), fs::canonical(r.end->cwd));
    const Bytes start = read_bytes(dir / "start.raw");
    const Bytes french = read_bytes(dir / "french.raw");
    ASSERT_EQ(SCREEN_BYTES, start.size());
    ASSERT_EQ(SCREEN_BYTES, french.size());

    // The English text's cells, where the centring puts them: 31 characters
    // centred on 163 start at column 101.
    const std::string text = "LEFT CLICK ON A FLAG TO INSTALL";
    for (size_t i = 0; i < text.size(); ++i)
        for (int row = 0; row < 6; ++row)
            for (int col = 0; col < 4; ++col) {
                const int x = 101 + 4 * int(i) + col, y = 92 + row;
                const bool set = col < 3 && glyph_pixel(text[i], row, col);
                EXPECT_EQ(set ? 19 : title[size_t(y * 320 + x)], start[size_t(y * 320 + x)])
                    << "'" << text[i] << "' at (" << x << ", " << y << ")";
            }

    // The frame covers columns 13 to 65 and rows 61 to 98, the inside untouched.
    auto px = [&](const Bytes& s, int x, int y) { return s[size_t(y) * 320 + x]; };
    for (int x = 13; x <= 65; ++x) {
        EXPECT_EQ(18, px(start, x, 61));
        EXPECT_EQ(18, px(start, x, 98));
        EXPECT_EQ(title[size_t(99 * 320 + x)], px(start, x, 99));
    }
    for (int y = 61; y <= 98; ++y) {
        EXPECT_EQ(18, px(start, 13, y));
        EXPECT_EQ(18, px(start, 65, y));
        EXPECT_EQ(title[size_t(y * 320 + 66)], px(start, 66, y));
    }
    Screen want = title_screen(title);
    want.with_target([] { draw_outline(13, 61, 66, 99, 18); });
    EXPECT_EQ("", first_difference(want.pixels, start));

    Screen want_french = title_screen(title);
    want_french.with_target([] { draw_outline(13, 147, 66, 185, 18); });
    EXPECT_EQ("", first_difference(want_french.pixels, french));
}

struct ChoiceCase {
    const char* name;
    friend void PrintTo(const ChoiceCase& c, std::ostream* os) { *os << c.name; }
    bool mouse;
    const char* script;  // what happens on the title screen
    bool french;
    int mouse_x, mouse_y;  // where the pointer ends up (layout units)
};

class LanguageChoice : public InstallerRun, public testing::WithParamInterface<ChoiceCase> {};

TEST_P(LanguageChoice, DecidesThePromptsLanguage) {
    const ChoiceCase& p = GetParam();
    mouse = p.mouse ? "1" : "0";
    const RunResult r = run(std::string(p.script) + "until STATE_PATH_ENTRY\nwait 2\ndump " +
                            dump_path("path.raw") + "\nkey ENTER\nuntil STATE_INSTALLING\nkey ESC\n");
    ASSERT_EQ(0, r.status) << r.err;
    const Bytes got = read_bytes(dir / "path.raw");
    const Comparison cmp = compare_around(path_screen(title, p.french).pixels, got,
                                          p.mouse ? block_at(p.mouse_x, p.mouse_y) : Block{-99, -99});
    EXPECT_EQ("", cmp.outside);
    EXPECT_EQ(p.mouse, cmp.differs_inside) << "the pointer should show in the frame";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LanguageChoice,
    testing::Values(
        ChoiceCase{"EnterAtOnce", false, "key ENTER\n", false, 0, 0},
        ChoiceCase{"EThenFThenEnter", false, "key E\nkey F\nkey ENTER\n", true, 0, 0},
        ChoiceCase{"FThenEThenEnter", false, "key F\nkey E\nkey ENTER\n", false, 0, 0},
        ChoiceCase{"EnterWithThePointerInTheMiddle", true, "key ENTER\n", false, 320, 200},
        // (66, 185) is the French box's far corner; (67, 185) and (66, 186) lie outside.
        ChoiceCase{"ClickOnFrenchCorner", true, "mouse 132 370\npress\n", true, 132, 370},
        ChoiceCase{"ClickRightOfFrench", true, "mouse 134 370\npress\nwait 2\nkey ENTER\n", false, 134, 370},
        ChoiceCase{"ClickBelowFrench", true, "mouse 132 372\npress\nwait 2\nkey ENTER\n", false, 132, 372},
        // (66, 99) is the English box's far corner: it wins over an earlier F.
        ChoiceCase{"ClickOnEnglishCorner", true, "key F\nwait 1\nmouse 132 198\npress\n", false, 132, 198},
        ChoiceCase{"FWhileOnEnglish", true, "mouse 60 160\nkey F\nwait 2\nkey ENTER\n", false, 60, 160},
        ChoiceCase{"EnterWhileOnFrench", true, "mouse 60 340\nwait 1\nkey ENTER\n", true, 60, 340},
        ChoiceCase{"RightButtonDoesNotChoose", true,
                   "mouse 60 340\nrpress\nwait 2\nmouse 60 160\nwait 1\nmouse 320 200\nwait 1\nkey ENTER\n", false,
                   320, 200}),
    [](const auto& info) { return std::string(info.param.name); });

// Pressing the button in the middle and moving onto the French flag with it
// still held chooses French in the first frame the pointer is in the box.
TEST_F(TitleScreen, HeldButtonChoosesOnEntering) {
    mouse = "1";
    const RunResult r = run("press\nwait 1\nmouse 60 340\nuntil STATE_PATH_ENTRY\nwait 2\ndump " +
                            dump_path("path.raw") + "\nkey ENTER\nuntil STATE_INSTALLING\nkey ESC\n");
    ASSERT_EQ(0, r.status) << r.err;
    ASSERT_GE(r.steps.size(), 2u);
    EXPECT_EQ("STATE_CHOOSE_LANGUAGE", r.steps[0].next);
    EXPECT_EQ("STATE_PATH_ENTRY", r.steps[1].next);
    const Comparison cmp = compare_around(path_screen(title, true).pixels, read_bytes(dir / "path.raw"),
                                          block_at(60, 340));
    EXPECT_EQ("", cmp.outside);
}

// The pointer is drawn into each frame at its position and taken out again:
// on a screen that is not redrawn from the title picture, moving it leaves
// no trace where it was.
TEST_F(TitleScreen, PointerLeavesNoTraceInTheBackBuffer) {
    mouse = "1";
    const RunResult r =
        run("key ENTER\nuntil STATE_PATH_ENTRY\nwait 1\ntype X\nkey ENTER\n"
            "until STATE_ASK_AGAIN\nmouse 300 200\nwait 2\ndump " +
            dump_path("a.raw") + "\nmouse 500 300\nwait 2\ndump " + dump_path("b.raw") + "\nkey N\n");
    ASSERT_EQ(0, r.status) << r.err;
    Screen want(title);
    want.centered(88, 235, 66, "THE PATH ENTERED IS INCORRECT !", 18);
    want.centered(92, 235, 96, "DO YOU WISH TO INSTALL AGAIN ", 19);
    want.centered(92, 235, 104, " YES / NO ?", 17);
    const Comparison a = compare_around(want.pixels, read_bytes(dir / "a.raw"), block_at(300, 200));
    EXPECT_EQ("", a.outside);
    EXPECT_TRUE(a.differs_inside);
    const Comparison b = compare_around(want.pixels, read_bytes(dir / "b.raw"), block_at(500, 300));
    EXPECT_EQ("", b.outside) << "the old pointer position must show the screen again";
    EXPECT_TRUE(b.differs_inside);
}

}  // namespace
