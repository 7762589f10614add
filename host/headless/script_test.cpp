// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/headless/script.h"

#include <png.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "state/installer_state.h"
#include "control/platform_session.h"
#include "host/screen_surface.h"
#include "host/frontend_choice.h"
#include "host/key_buffer.h"
#include "host/mouse_driver.h"
#include "host/png_file.h"
#include "input/mouse.h"
#include "input/platform_input.h"
#include "screen/platform_display.h"
#include "screen/pointer.h"

namespace {

// Runs scripts through the platform calls and checks the keys, the mouse state, the written files
// and the exit status that come of them. A test loads its text, starts the script, then polls with
// platform_key_waiting, presents frames or waits for a key as the path editor does. The script and
// the host are shared by the whole process, so SetUp resets them, and loops that run several
// scripts call it again for each. Runs that end the process go through EXPECT_EXIT, which compares
// the status and stderr of a child.
class ScriptTest : public testing::Test {
protected:
    // Leaves the installer in STATE_CHOOSE_LANGUAGE, which the until and stall tests count on, and
    // the pointer at a known place.
    void SetUp() override {
        host_reset();
        reset_installer_state();
        stop_mouse();
        mouse_state = {320, 200, 0};
        InstallState = STATE_CHOOSE_LANGUAGE;
    }
    void TearDown() override { stop_mouse(); }

    // A failed ASSERT returns from this helper only; the calling test goes on.
    void load(const std::string& text) {
        std::string error;
        ASSERT_TRUE(script_parse(text, "", error)) << error;
    }

    // The keystrokes a script puts into the buffer as soon as it runs.
    std::vector<uint16_t> keys_of(const std::string& text) {
        // Suits scripts without holds: the first poll runs every command, and the loop then
        // empties the buffer.
        load(text);
        script_start();
        std::vector<uint16_t> keys;
        while (platform_key_waiting()) keys.push_back(platform_take_key());
        return keys;
    }

    static void frame() { platform_frame_presented(); }
};

// The scan code goes in the high byte and the character in the low one: key(0x1C, 13) is 0x1C0D.
constexpr uint16_t key(uint8_t scan, uint8_t character) { return uint16_t(scan << 8 | character); }

TEST_F(ScriptTest, KeyNamesGiveSetOneScanCodesAndUnshiftedUsCharacters) {
    struct Case {
        const char* line;
        uint16_t keystroke;
    };
    // The last rows give scan codes as numbers: 28 and 0x1c both find the Enter key and its
    // character 13, 0x53 has no character, and an explicit 65 or 0 replaces the key's own. The
    // final row mixes blanks and a tab around the words.
    constexpr Case cases[] = {
        {"key ESC", key(0x01, 27)},        {"key ENTER", key(0x1C, 13)},
        {"key SPACE", key(0x39, 32)},      {"key BACKSPACE", key(0x0E, 8)},
        {"key TAB", key(0x0F, 9)},         {"key A", key(0x1E, 'a')},
        {"key a", key(0x1E, 'a')},         {"key Z", key(0x2C, 'z')},
        {"key 0", key(0x0B, '0')},         {"key 1", key(0x02, '1')},
        {"key F1", key(0x3B, 0)},          {"key F10", key(0x44, 0)},
        {"key UP", key(0x48, 0)},          {"key DOWN", key(0x50, 0)},
        {"key LEFT", key(0x4B, 0)},        {"key RIGHT", key(0x4D, 0)},
        {"key MINUS", key(0x0C, '-')},     {"key EQUALS", key(0x0D, '=')},
        {"key SEMICOLON", key(0x27, ';')}, {"key APOSTROPHE", key(0x28, '\'')},
        {"key GRAVE", key(0x29, '`')},     {"key BACKSLASH", key(0x2B, '\\')},
        {"key COMMA", key(0x33, ',')},     {"key PERIOD", key(0x34, '.')},
        {"key SLASH", key(0x35, '/')},     {"key LBRACKET", key(0x1A, '[')},
        {"key RBRACKET", key(0x1B, ']')},  {"key 28", key(0x1C, 13)},
        {"key 0x1c", key(0x1C, 13)},       {"key 0x53", key(0x53, 0)},
        {"key ENTER 65", key(0x1C, 65)},   {"key 0x31 0", key(0x31, 0)},
        {"  key\tN  ", key(0x31, 'n')},
    };
    for (const Case& c : cases) {
        // Without a fresh start, the script and keys of the row before could reach this one.
        SetUp();
        EXPECT_EQ(keys_of(c.line), std::vector<uint16_t>{c.keystroke}) << c.line;
    }
}

TEST_F(ScriptTest, TypeGivesEachCharacterWithTheKeyThatTypesItOnAUsKeyboard) {
    // A shifted character keeps the scan code of its key: '!' comes with 0x02, the same as '1'.
    // The blank inside the text is typed as well.
    const std::vector<uint16_t> expected = {
        key(0x2E, 'C'), key(0x27, ':'), key(0x2B, '\\'), key(0x25, 'k'), key(0x39, ' '),
        key(0x02, '!'), key(0x0C, '_'), key(0x28, '"'),  key(0x35, '?'), key(0x0B, ')'),
    };
    EXPECT_EQ(keys_of("type C:\\k !_\"?)\n"), expected);
}

TEST_F(ScriptTest, MalformedScriptsAreRefusedWithTheLineOfTheFault) {
    struct Case {
        const char* text;
        const char* error_start;
    };
    constexpr Case cases[] = {
        {"jump\n", "line 1: "},
        {"# comment\n\nkey FOO\n", "line 3: "},
        {"key\n", "line 1: "},
        {"key 256\n", "line 1: "},
        {"key 0x1G\n", "line 1: "},
        {"key A 300\n", "line 1: "},
        {"key A 65 66\n", "line 1: "},
        {"key ENTER\nuntil STATE_NOWHERE\n", "line 2: "},
        {"until\n", "line 1: "},
        {"wait\n", "line 1: "},
        {"wait -1\n", "line 1: "},
        {"wait x\n", "line 1: "},
        {"mouse 10\n", "line 1: "},
        {"mouse 10 y\n", "line 1: "},
        {"press 3\n", "line 1: "},
        {"type\n", "line 1: "},
        {"type caf\xc3\xa9\n", "line 1: "},
        {"snap\n", "line 1: "},
        {"KEY ENTER\n", "line 1: "},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(script_parse(c.text, "", error)) << c.text;
        // rfind from position 0 can match only at the start, which makes this a prefix test.
        EXPECT_EQ(error.rfind(c.error_start, 0), 0u) << c.text << " -> " << error;
        EXPECT_EQ(error.find('\n'), std::string::npos);
    }
}

TEST_F(ScriptTest, NothingRunsBeforeTheMainLoopStarts) {
    load("key ENTER\n");
    EXPECT_FALSE(platform_key_waiting());
    frame();
    // host_key_buffered only looks into the buffer, while platform_key_waiting is itself a poll
    // and could run commands.
    EXPECT_FALSE(host_key_buffered());
    // Starts the script through the frontend's step_begun, where other tests call script_start
    // directly.
    platform_step_begin();
    EXPECT_TRUE(platform_key_waiting());
}

TEST_F(ScriptTest, WaitHoldsTheNextCommandsForThatManyFrames) {
    load("wait 2\nkey A\n");
    script_start();
    // This poll executes the wait and sets the hold. Without it the first frame would only reach
    // the command, and a third would be needed.
    EXPECT_FALSE(platform_key_waiting());
    frame();
    EXPECT_FALSE(platform_key_waiting());
    frame();
    EXPECT_TRUE(host_key_buffered());
}

TEST_F(ScriptTest, UntilWaitsForAPollInItsStateAndThatPollTakesTheKeyAfterIt) {
    load("key ENTER\nuntil STATE_PATH_ENTRY\nkey B\n");
    script_start();
    ASSERT_TRUE(platform_key_waiting());
    EXPECT_EQ(platform_take_key(), key(0x1C, 13));
    // The first poll has sent ENTER and stopped at the until; the state changes only now, so what
    // follows shows which call releases it.
    InstallState = STATE_PATH_ENTRY;
    frame();  // not a poll
    EXPECT_FALSE(host_key_buffered());
    ASSERT_TRUE(platform_key_waiting());
    EXPECT_EQ(platform_take_key(), key(0x30, 'b'));
}

TEST_F(ScriptTest, AnUntilReachedAtAPollInItsStateIsReleasedByThatPoll) {
    // The poll finds the state already right, so no hold is set and the key follows in the same
    // run.
    load("until STATE_CHOOSE_LANGUAGE\nkey E\n");
    script_start();
    EXPECT_TRUE(platform_key_waiting());
}

TEST_F(ScriptTest, ThePathEditorRunsTheScriptWhileNoKeyIsBuffered) {
    load("type ab\nwait 1\nkey ENTER\n");
    script_start();
    // The first wait runs the script up to "wait 1" and buffers both letters; the second takes 'b'
    // without running anything.
    EXPECT_EQ(platform_wait_key(), key(0x1E, 'a'));
    EXPECT_EQ(platform_wait_key(), key(0x30, 'b'));
    // Releases the wait and buffers ENTER. Without this frame the next call would find nothing to
    // come and end the process.
    frame();
    EXPECT_EQ(platform_wait_key(), key(0x1C, 13));
}

TEST_F(ScriptTest, MouseCommandsClampAndReachTheHandlerAtOnce) {
    // The handler must be installed first, as the checks read mouse_state, which the events reach
    // through it.
    ASSERT_EQ(start_mouse(pointer_follow_mouse), 1);
    load("mouse 700 -5\npress\nwait 1\nmouse 20 30\nrpress\nrelease\n");
    script_start();
    frame();  // runs up to the wait
    EXPECT_EQ(mouse_state.x, 638);
    EXPECT_EQ(mouse_state.y, 0);
    EXPECT_EQ(mouse_state.left_down, 1);
    // Ends the wait and runs the three remaining commands in one go, so the button is up again
    // when it is checked.
    frame();
    EXPECT_EQ(mouse_state.x, 20);
    EXPECT_EQ(mouse_state.y, 30);
    EXPECT_EQ(mouse_state.left_down, 0);
}

TEST_F(ScriptTest, SnapAndDumpWriteTheDisplayIntoTheDirectoryOfTheStart) {
    // The process id keeps test runs side by side out of each other's directory.
    const std::string dir = testing::TempDir() + "script_out_" + std::to_string(getpid());
    std::filesystem::create_directories(dir);
    ASSERT_TRUE(std::filesystem::is_directory(dir));
    uint8_t palette[768];
    // Adds 64 to the first of every three components, so values reach 124 and go beyond six bits.
    for (uint32_t i = 0; i < 768; ++i) palette[i] = uint8_t(i % 61 + (i % 3 == 0 ? 64 : 0));
    platform_set_palette(palette);
    uint8_t* d = platform_display_memory();
    // Neighbouring bytes differ by 4 or 5, so a shifted or missing byte would show in the
    // comparison.
    for (uint32_t i = 0; i < DISPLAY_BYTES; ++i) d[i] = uint8_t(i * 31 / 7);
    std::string error;
    ASSERT_TRUE(script_parse("snap shot.png\ndump raw.bin\n", dir, error)) << error;
    script_start();
    // Neither command sets a hold, so one frame writes both files before it returns.
    frame();

    std::ifstream raw(dir + "/raw.bin", std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(raw), {}};
    EXPECT_EQ(bytes, std::vector<uint8_t>(d, d + DISPLAY_BYTES));

    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_NE(png_image_begin_read_from_file(&image, (dir + "/shot.png").c_str()), 0);
    EXPECT_EQ(image.width, 320u);
    EXPECT_EQ(image.height, 200u);
    // The format has to be set before PNG_IMAGE_SIZE, which derives the buffer size from it: three
    // bytes a pixel here.
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image)), expected(size_t{DISPLAY_BYTES} * 3);
    ASSERT_NE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr), 0);
    palette_to_rgb(palette, d, DISPLAY_BYTES, expected.data());
    EXPECT_EQ(rgb, expected);
    std::filesystem::remove_all(dir);
}

using ScriptDeathTest = ScriptTest;

TEST_F(ScriptDeathTest, TheEditorWaitingWithNothingToComeEndsWithStatusThree) {
    struct Case {
        const char* text;
        // How many waits succeed before the one that ends the process.
        int keys_first;
        const char* message;
    };
    // With no command left the message names the line after the last, so three lines give 4. A
    // script held by a wait or an until names the line of that command, 2 in both rows.
    constexpr Case cases[] = {
        {"", 0, "input script exhausted at line 1\n"},
        {"key A\n# end\n\n", 1, "input script exhausted at line 4\n"},  // the line after the last
        {"key A\nwait 1\nkey B\n", 1, "input script exhausted at line 2\n"},
        {"key A\nuntil STATE_FINISHED\n", 1, "input script exhausted at line 2\n"},
    };
    for (const Case& c : cases) {
        SetUp();
        load(c.text);
        script_start();
        // These waits run in the test's own process; only the final one runs in the child, which
        // starts with the buffer already emptied.
        for (int k = 0; k < c.keys_first; ++k) EXPECT_GT(platform_wait_key(), 0);
        EXPECT_EXIT(platform_wait_key(), testing::ExitedWithCode(3), std::string("^") + c.message + "$") << c.text;
    }
}

TEST_F(ScriptDeathTest, AThousandStepsInOneStateWithNothingToComeEndWithStatusThree) {
    struct Case {
        const char* text;
        const char* message;
    };
    constexpr Case cases[] = {
        {"", "input script exhausted at line 1\n"},
        {"until STATE_FINISHED\n", "input script exhausted at line 1\n"},
    };
    for (const Case& c : cases) {
        SetUp();
        load(c.text);
        auto steps = [] {
            // One step short of the limit of 1000 in host/headless/frontend.cpp.
            for (uint32_t i = 0; i < 999; ++i) {
                platform_step_begin();
                // The poll runs the script, so the until row is held from its first step on.
                platform_key_waiting();
                platform_step_end(STATE_CHOOSE_LANGUAGE, 0);
            }
            // Marks on stderr that the 999 steps passed; the pattern expects the exhaustion
            // message right after it, so ending sooner or later fails.
            std::fputs("survived 999\n", stderr);
            platform_step_begin();
            platform_step_end(STATE_CHOOSE_LANGUAGE, 0);
            std::fputs("survived 1000\n", stderr);
            std::exit(0);
        };
        EXPECT_EXIT(steps(), testing::ExitedWithCode(3), std::string("^survived 999\n") + c.message + "$");
    }
}

TEST_F(ScriptDeathTest, StepsThatCanStillBeServedDoNotExhaustTheScript) {
    struct Case {
        const char* text;
        bool frames;        // each step presents a frame
        bool change_state;  // the state changes every 999 steps
    };
    // The wait outlasts the 2500 steps, yet a wait is never a stall. The until is held for the
    // state the steps run in, so a poll could still release it. The empty script is stalled
    // throughout, but each change of state starts the count again at 1.
    constexpr Case cases[] = {
        {"wait 5000\n", true, false},
        {"until STATE_CHOOSE_LANGUAGE\n", false, false},  // held for this very state
        {"", false, true},
    };
    for (const Case& c : cases) {
        SetUp();
        load(c.text);
        auto steps = [&c] {
            for (uint32_t i = 0; i < 2500; ++i) {
                platform_step_begin();
                if (c.frames) platform_frame_presented();
                // A frame is not a poll, so the until sets its hold even though its state is
                // already the current one.
                if (i == 0) platform_frame_presented();  // starts the wait or holds the until
                // Steps 0 to 998 run in one state, 999 to 1997 in the other and the rest in the
                // first again: at most 999 in a row.
                const uint8_t state = c.change_state && (i / 999) % 2 ? STATE_ASK_AGAIN : STATE_CHOOSE_LANGUAGE;
                platform_step_end(state, 0);
            }
            std::exit(0);
        };
        // The empty pattern also requires that nothing was written to stderr.
        EXPECT_EXIT(steps(), testing::ExitedWithCode(0), "^$") << c.text;
    }
}

}  // namespace
