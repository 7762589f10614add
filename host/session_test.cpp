// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/session.h"

#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <climits>
#include <fstream>
#include <sstream>
#include <string>

#include "state/installer_state.h"
#include "control/platform_session.h"
#include "host/frontend_choice.h"
#include "host/key_buffer.h"
#include "input/platform_input.h"
#include "screen/platform_display.h"

namespace {

class SessionTest : public testing::Test {
protected:
    // The process id keeps test processes that run side by side from writing the same trace file.
    std::string path = testing::TempDir() + "trace_" + std::to_string(getpid()) + ".txt";

    void SetUp() override {
        host_reset();
        // The installer's state lives in globals that the tests assign to, so it is put back
        // before each test.
        reset_installer_state();
    }
    void TearDown() override {
        host_reset();
        std::remove(path.c_str());  // NOLINT(cert-err33-c): not every test writes one
    }
    // Can read the file while the trace is still open, because the trace is line buffered and
    // finished lines are already out.
    std::string trace_text() {
        std::ifstream in(path);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

TEST_F(SessionTest, TheTraceHasOneLinePerStepAndAnEndLine) {
    ASSERT_TRUE(host_open_trace(path.c_str()));
    // A step's line carries the frame count taken when the step began: 1 after this frame, then 3
    // after the two shown inside step 1.
    platform_frame_presented();  // the frame before the main loop

    platform_step_begin();
    InstallState = STATE_PATH_ENTRY;
    platform_frame_presented();
    platform_frame_presented();
    // The state before the step is passed in, while the "next" state is read from InstallState
    // when the step ends.
    platform_step_end(STATE_CHOOSE_LANGUAGE, 28);

    platform_step_begin();
    InstallState = STATE_INSTALLING;
    entry_index = 46;
    installed_count = 45;
    install_complete = 1;
    platform_step_end(STATE_INSTALLING, 0);
    platform_run_end();

    char cwd[PATH_MAX];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    EXPECT_EQ(trace_text(),
              "step 1 frame 1 state STATE_CHOOSE_LANGUAGE next STATE_PATH_ENTRY entry 0 count 0 key 28\n"
              "step 2 frame 3 state STATE_INSTALLING next STATE_INSTALLING entry 46 count 45 key 0\n"
              "end complete 1 cwd " +
                  std::string(cwd) + "\n");
}

TEST_F(SessionTest, AnIncompleteRunEndsWithCompleteZero) {
    ASSERT_TRUE(host_open_trace(path.c_str()));
    platform_run_end();
    // rfind at position 0 tests for a prefix; the slash checks that the path is absolute.
    EXPECT_EQ(trace_text().rfind("end complete 0 cwd /", 0), 0u);
}

TEST_F(SessionTest, AQuitRequestIsSeenAndEndsTheWaitForAKey) {
    EXPECT_FALSE(platform_quit_requested());
    host_request_quit();
    EXPECT_TRUE(platform_quit_requested());
    // A key is already waiting, yet the wait must give -1: the request to end wins over buffered
    // input.
    host_push_key(0x1C, 13);
    EXPECT_EQ(platform_wait_key(), -1);
}

TEST_F(SessionTest, InterruptAndTerminateSignalsRequestTheEnd) {
    for (int sig : {SIGINT, SIGTERM}) {
        // Without a fresh start, the request left by SIGINT would let the SIGTERM pass succeed on
        // its own.
        host_reset();
        host_install_quit_signals();
        ASSERT_EQ(raise(sig), 0);
        EXPECT_TRUE(platform_quit_requested()) << sig;
    }
    // Handlers belong to the whole process. Left in place, they would make an interrupt during
    // later tests set a flag instead of ending the run.
    EXPECT_NE(signal(SIGINT, SIG_DFL), SIG_ERR);
    EXPECT_NE(signal(SIGTERM, SIG_DFL), SIG_ERR);
}

using SessionDeathTest = SessionTest;

TEST_F(SessionDeathTest, AnExhaustedScriptKeepsTheTraceLinesWrittenSoFar) {
    ASSERT_TRUE(host_open_trace(path.c_str()));
    InstallState = STATE_CHOOSE_LANGUAGE;
    auto run = [] {
        for (;;) {
            platform_step_begin();
            platform_step_end(STATE_CHOOSE_LANGUAGE, 0);
        }
    };
    // The endless loop runs in a child process, which leaves from inside a step call; the parent
    // then reads the file it left behind.
    EXPECT_EXIT(run(), testing::ExitedWithCode(3), "input script exhausted at line 1");
    const std::string text = trace_text();
    EXPECT_EQ(text.rfind("step 1 frame 0 state STATE_CHOOSE_LANGUAGE", 0), 0u);
    // Step 1000 has its line because platform_step_end writes the trace before it calls the
    // frontend. No end line follows, since platform_run_end is not reached.
    EXPECT_NE(
        text.find(
            "\nstep 1000 frame 0 state STATE_CHOOSE_LANGUAGE next STATE_CHOOSE_LANGUAGE entry 0 count 0 key 0\n"),
        std::string::npos);
    EXPECT_EQ(text.find("step 1001"), std::string::npos);
    EXPECT_EQ(text.find("end "), std::string::npos);
}

}  // namespace
