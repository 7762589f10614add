// SPDX-License-Identifier: GPL-2.0-or-later
// A request to end the program (a signal, a closed window) reaches the path
// editor while it waits for a key: it gives up at once, and the path is not
// checked.
#include <gtest/gtest.h>

#include <vector>

#include "state/installer_state.h"
#include "control/path_entry.h"
#include "host/frontend_choice.h"
#include "host/session.h"
#include "resources/resource_list.h"
#include "screen/back_buffer.h"

TEST(PathEditorQuit, LeavesTheStateAsItWas) {
    host_reset();
    reset_installer_state();
    std::vector<uint8_t> back(SCREEN_BYTES), title(SCREEN_BYTES, 7);
    W_SCREEN = back.data();
    title_picture = title.data();
    draw_target = W_SCREEN;
    InstallState = STATE_PATH_ENTRY;
    host_request_quit();

    enter_install_path();

    EXPECT_EQ(STATE_PATH_ENTRY, InstallState);
    EXPECT_STREQ("C:\\KEST", install_dir);
    W_SCREEN = nullptr;
    title_picture = nullptr;
    draw_target = nullptr;
    reset_installer_state();
    host_reset();
}
