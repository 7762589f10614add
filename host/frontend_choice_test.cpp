// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/frontend_choice.h"

#include <stdlib.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "control/platform_session.h"
#include "host/mouse_driver.h"
#include "input/platform_input.h"

namespace {

// The display variables go too: without them the default host is headless.
constexpr const char* SETTINGS[] = {"KEST_HOST", "KEST_MOUSE",   "KEST_SCRIPT",    "KEST_TRACE",
                                    "DISPLAY",   "KEST_DRIVE_C", "WAYLAND_DISPLAY"};

class HostStartTest : public testing::Test {
protected:
    std::string dir = testing::TempDir();
    std::string script = dir + "host_start_" + std::to_string(getpid()) + ".script";

    void SetUp() override {
        for (const char* name : SETTINGS) unsetenv(name);
    }
    void TearDown() override {
        for (const char* name : SETTINGS) unsetenv(name);
        host_stop();
        host_reset();
        std::remove(script.c_str());  // NOLINT(cert-err33-c): not every test writes one
    }
    void write_script(const char* text) { std::ofstream(script) << text; }
};

TEST_F(HostStartTest, RefusedSettingsAnswerTwoWithOneLineNamingThem) {
    struct Case {
        const char* name;
        const char* value;
        const char* script_text;
        const char* line_start;
    };
    const std::string script_value = script;
    const Case cases[] = {
        {"KEST_HOST", "sdl", nullptr,
         "kest-install: KEST_HOST=sdl: no display (neither DISPLAY nor WAYLAND_DISPLAY is set)\n"},
        {"KEST_HOST", "vga", nullptr, "kest-install: KEST_HOST=vga: "},
        {"KEST_MOUSE", "2", nullptr, "kest-install: KEST_MOUSE=2: "},
        {"KEST_MOUSE", "", nullptr, "kest-install: KEST_MOUSE=: "},
        {"KEST_SCRIPT", script_value.c_str(), "key ENTER\nfly away\n", "kest-install: KEST_SCRIPT="},
        {"KEST_SCRIPT", "/nonexistent/script", nullptr, "kest-install: KEST_SCRIPT=/nonexistent/script: "},
        {"KEST_SCRIPT", "/", nullptr, "kest-install: KEST_SCRIPT=/: "},
        {"KEST_TRACE", "/nonexistent/dir/trace", nullptr, "kest-install: KEST_TRACE=/nonexistent/dir/trace: "},
        // Control bytes of a value are shown as \xNN: the refusal stays one line.
        {"KEST_HOST", "vga\nx", nullptr, "kest-install: KEST_HOST=vga\\x0Ax: "},
        {"KEST_MOUSE", "2\r\n", nullptr, "kest-install: KEST_MOUSE=2\\x0D\\x0A: "},
        {"KEST_TRACE", "/nonexistent/\n/trace", nullptr, "kest-install: KEST_TRACE=/nonexistent/\\x0A/trace: "},
        {"KEST_DRIVE_C", "/nonexistent\n", nullptr, "kest-install: KEST_DRIVE_C=/nonexistent\\x0A: "},
    };
    for (const Case& c : cases) {
        SetUp();
        if (c.script_text != nullptr) write_script(c.script_text);
        setenv(c.name, c.value, 1);
        testing::internal::CaptureStderr();
        EXPECT_EQ(host_start(), 2) << c.name << '=' << c.value;
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(err.rfind(c.line_start, 0), 0u) << err;
        EXPECT_EQ(err.find('\n'), err.size() - 1) << err;
        unsetenv(c.name);
    }
}

// The names come from the frontend tables, so every frontend is offered.
TEST_F(HostStartTest, AnUnknownHostIsRefusedNamingEveryFrontend) {
    setenv("KEST_HOST", "vga", 1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(host_start(), 2);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "kest-install: KEST_HOST=vga: unknown host (headless, sdl or batch)\n");
}

// The settings every frontend shares are read before the frontend starts.
TEST_F(HostStartTest, ASharedSettingIsRefusedBeforeTheFrontendStarts) {
    setenv("KEST_HOST", "sdl", 1);  // no display: the window would be refused
    setenv("KEST_MOUSE", "2", 1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(host_start(), 2);
    EXPECT_EQ(testing::internal::GetCapturedStderr().rfind("kest-install: KEST_MOUSE=2: ", 0), 0u);
}

// Without a display. A display that does not answer is tried out of process
// (host/window/window_test.cpp): SDL's start-up leaves allocations of the
// desktop's libraries in the process that a leak check would report.
TEST_F(HostStartTest, TheDefaultIsHeadlessWithAMouseAndAnEmptyScript) {
    EXPECT_EQ(host_start(), 0);
    EXPECT_TRUE(host_mouse_view().present);
    platform_step_begin();
    EXPECT_FALSE(platform_key_waiting());
}

TEST_F(HostStartTest, AcceptedSettingsTakeEffect) {
    write_script("# keys\nkey ESC\n");
    setenv("KEST_HOST", "headless", 1);
    setenv("KEST_MOUSE", "0", 1);
    setenv("KEST_SCRIPT", script.c_str(), 1);
    EXPECT_EQ(host_start(), 0);
    EXPECT_EQ(platform_mouse_reset(), 0);
    EXPECT_FALSE(platform_key_waiting());  // not before the main loop
    platform_step_begin();
    ASSERT_TRUE(platform_key_waiting());
    EXPECT_EQ(platform_take_key(), (0x01 << 8) | 27);
}

}  // namespace
