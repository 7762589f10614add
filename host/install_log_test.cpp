// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/install_log.h"

#include "testing/restore_fixture.h"

namespace {

using InstallLog = RestoreTest;

// Every host keeps what a batch run says, and the last five runs are kept.
TEST_F(InstallLog, EveryRunIsLoggedAndTheLastFiveKept) {
    // This run ends before all 69 entries are done, so its log holds numbered steps, the not
    // completed line and the removal hint.
    install(INSTALL_THEN_ESC, "first");
    const fs::path logs = state() / "kest-install";
    const std::string first = read_text(logs / "install.log");
    EXPECT_TRUE(first.starts_with("kest-install ")) << first;
    EXPECT_NE(std::string::npos, first.find(", headless host, started ")) << first;
    EXPECT_NE(std::string::npos, first.find("\n[1/69] SAVE2 created\n[2/69] BACK_KES created\n")) << first;
    EXPECT_NE(std::string::npos, first.find("\ninstallation not completed: ")) << first;
    EXPECT_TRUE(first.ends_with("to remove the data disk: kest-restore --remove-added 'C:\\KEST'\n")) << first;

    install(INSTALL_ALL, "second");
    const std::string second = read_text(logs / "install.log");
    // SAVE2 is still there from the first run, so the same first step now reads differently.
    EXPECT_NE(std::string::npos, second.find("\n[1/69] SAVE2 already there\n")) << second;
    EXPECT_NE(std::string::npos, second.find("\n[69/69] DATA\\MULTIOUT.DAT unpacked\n")) << second;
    EXPECT_NE(std::string::npos, second.find("\ninstallation complete: 69 of 69 entries installed in C:\\KEST"))
        << second;
    // Opening the second log renamed the first one place on, with its text unchanged.
    EXPECT_EQ(first, read_text(logs / "install.log.1"));

    // Each run moves the older logs one place on, so three more take the first from .1 to .4.
    for (int i = 0; i < 3; ++i) install(INSTALL_ALL, "more" + std::to_string(i));
    EXPECT_EQ(first, read_text(logs / "install.log.4"));
    // Now .3, the second run's log, is renamed over .4 and replaces the first. Nothing is ever
    // renamed to .5.
    install(INSTALL_ALL, "one more");
    EXPECT_EQ(second, read_text(logs / "install.log.4"));
    EXPECT_FALSE(fs::exists(logs / "install.log.5"));

    // A report screen's text is logged as the batch host says it.
    fs::remove_all(c / "KEST" / "DATA");
    extra_env = "KEST_HOST=batch";
    // Without DATA the run ends with status 1, yet its report still reaches the log.
    EXPECT_EQ(1, run("", {}, "no-game").status);
    const std::string no_game = read_text(logs / "install.log");
    EXPECT_NE(std::string::npos, no_game.find(", batch host, started ")) << no_game;
    EXPECT_NE(std::string::npos, no_game.find("\nORIGINAL KESTRAVOL NEEDS ")) << no_game;
}

}  // namespace
