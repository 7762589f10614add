// SPDX-License-Identifier: GPL-2.0-or-later
// Drive letters from the DOSBox configuration files of a fake home, the way
// the user's games see them, and the environment over them.
#include "host/files/dosbox_config.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/file_services.h"
#include "host/files/dosbox_mounts.h"
#include "host/files/drives.h"
#include "host/files/fixture.h"

namespace {

using Strings = std::vector<std::string>;

// Writes DOSBox configurations into a directory tree under root and checks which drives come of
// them. Three tests call dosbox_config_files or dosbox_drives directly, with the home, config and
// current directories passed in. The others go through host_files_start, which takes its settings
// from the environment, so they run it again after each change of a variable. Where the messages
// matter, stderr is captured around the call and compared in full, so an extra line fails the test
// as well as a missing one.
class DosboxConfig : public FilesFixture {
protected:
    std::string home() const { return root + "/home"; }
    std::string config() const { return root + "/home/.config"; }
    void put_conf(const std::string& below_root, const std::string& mounts) {
        put(below_root, "[sdl]\nfullscreen=false\n\n[autoexec]\n# the games\n" + mounts);
    }
    std::string dir(const std::string& below_root) {
        std::filesystem::create_directories(root + "/" + below_root);
        return root + "/" + below_root;
    }
    Strings files() const { return dosbox_config_files(root + "/run", home(), config()); }
};

TEST_F(DosboxConfig, TheFilesOfEveryKindAreReadInTheirOrderEachOnce) {
    // The two files of run/, expected first, are written last, and the 2024 file is written before
    // the 2023.10 one that must precede it. A result in order of creation would fail.
    const Strings kinds = {
        "home/.dosbox/dosbox-0.74-3.conf",
        "home/.dosbox/dosbox-staging.conf",
        "home/.var/app/io.github.dosbox-staging/config/dosbox/dosbox-staging.conf",
        "home/.config/dosbox-x/dosbox-x-2024.conf",
        "home/.config/dosbox-x/dosbox-x-2023.10.conf",
        "home/.config/dosbox-x/dosbox.conf",
        "home/.config/dosbox-x/dosbox-x.conf",
        "home/.config/dosbox/dosbox-staging.conf",
        "run/dosbox.conf",
        "run/dosbox-staging.conf",
    };
    for (const std::string& k : kinds) put_conf(k, "");
    put_conf("home/.dosbox/dosbox.conf.bak", "");  // no match for dosbox-*.conf
    put_conf("home/.config/dosbox-x/other.conf", "");
    const Strings expected = {
        root + "/run/dosbox-staging.conf",
        root + "/run/dosbox.conf",
        root + "/home/.config/dosbox/dosbox-staging.conf",
        root + "/home/.dosbox/dosbox-staging.conf",
        root + "/home/.var/app/io.github.dosbox-staging/config/dosbox/dosbox-staging.conf",
        root + "/home/.config/dosbox-x/dosbox-x.conf",
        root + "/home/.config/dosbox-x/dosbox.conf",
        root + "/home/.config/dosbox-x/dosbox-x-2023.10.conf",
        root + "/home/.config/dosbox-x/dosbox-x-2024.conf",
        root + "/home/.dosbox/dosbox-0.74-3.conf",  // dosbox-staging.conf there came already
    };
    EXPECT_EQ(files(), expected);
    EXPECT_EQ(dosbox_config_files(root + "/run", "", ""), Strings(expected.begin(), expected.begin() + 2));
}

TEST_F(DosboxConfig, TheFirstMountOfALetterWinsUntilItIsUndone) {
    const std::string a = dir("games/a"), b = dir("games/b"), c = dir("games/c"), d = dir("games/d");
    put_conf("home/.config/dosbox/dosbox-staging.conf",
             "mount c " + a + "\nmount c " + b + "\nmount d " + d + "\nmount -u d\nmount e /no/such/dir\n");
    put_conf("home/.dosbox/dosbox-0.74.conf", "mount c " + c + "\nmount d " + c + "\nmount e " + b + "\n");
    std::array<bool, DRIVE_COUNT> skip{};
    testing::internal::CaptureStderr();
    const DosboxDrives drives = dosbox_drives(files(), home(), skip);
    const std::string said = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(drives[2] && drives[3] && drives[4]);
    EXPECT_EQ(drives[2]->directory, a);
    EXPECT_EQ(drives[2]->file, config() + "/dosbox/dosbox-staging.conf");
    EXPECT_EQ(drives[2]->line, 6u);
    EXPECT_EQ(drives[3]->directory, c);  // the later file mounts it again
    EXPECT_EQ(drives[4]->directory, b);  // DOSBox refuses a mount of no directory
    EXPECT_EQ(said,
              "kest-install: " + config() +
                  "/dosbox/dosbox-staging.conf, line 10: drive E: is no directory (/no/such/dir), passed by\n");
    skip[2] = true;
    EXPECT_FALSE(dosbox_drives(files(), home(), skip)[2]);
}

TEST_F(DosboxConfig, AFileThatIsNoConfigurationIsPassedByWithOneLine) {
    const std::string good = dir("good");
    put_conf("run/dosbox-staging.conf", "mount c \"" + good + "\n");  // a quote left open
    // The explicit length keeps the NUL in the string: 11 bytes of header line, 9 of "mount c /"
    // and one NUL make 21. Without it the string would stop before the NUL and the file would be
    // plain text.
    put("run/dosbox.conf", std::string("[autoexec]\nmount c /\0\0", 21));
    // The head that put_conf adds comes on top of the limit, so the file is too large. Its line of
    // # is also too long, but the size is tested first and gives the message.
    put_conf("home/.config/dosbox/dosbox-staging.conf", std::string(DOSBOX_CONF_MAX_BYTES, '#'));
    put_conf("home/.dosbox/dosbox-staging.conf", "mount c " + std::string(70000, 'x'));
    ASSERT_EQ(mkfifo((home() + "/.var-fifo").c_str(), 0600), 0);  // a pipe is never waited on
    std::filesystem::create_directories(config() + "/dosbox-x");
    // The link gives the pipe the name of a configuration file. Opening a pipe for reading
    // normally blocks until a writer comes, so a reader that did not check the kind of file would
    // hang here.
    std::filesystem::create_symlink(home() + "/.var-fifo", config() + "/dosbox-x/dosbox-x.conf");
    put_conf("home/.dosbox/dosbox-0.74.conf", "mount c " + good + "\n");
    testing::internal::CaptureStderr();
    const DosboxDrives drives = dosbox_drives(files(), home(), {});
    const std::string said = testing::internal::GetCapturedStderr();
    // C can only come from the sixth file: the five before it are refused whole and must not end
    // the search.
    ASSERT_TRUE(drives[2]);
    EXPECT_EQ(drives[2]->directory, good);
    // clang-format off
    EXPECT_EQ(said,
              "kest-install: " + root + "/run/dosbox-staging.conf: skipped (line 6 leaves a quote open)\n"
              "kest-install: " + root + "/run/dosbox.conf: skipped (binary content)\n"
              "kest-install: " + config() + "/dosbox/dosbox-staging.conf: skipped (larger than 1 MiB)\n"
              "kest-install: " + home() + "/.dosbox/dosbox-staging.conf: skipped (line 6 is longer than 16384 bytes)\n"
              "kest-install: " + config() + "/dosbox-x/dosbox-x.conf: skipped (not a regular file)\n");
    // clang-format on
}

// Through the file layer's start: the environment wins, each letter from a
// configuration is named, and a drive setting that is no directory is refused.
TEST_F(DosboxConfig, TheEnvironmentWinsAndEachMappedLetterIsNamed) {
    const std::string games = dir("home/games"), cd = dir("home/cd");
    put("home/games/KEST/MAIN.EXE", "game");
    put_conf("home/.config/dosbox/dosbox-staging.conf", "mount C ~/games\nmount d \"" + cd + "\" -t cdrom\n");
    testing::internal::CaptureStderr();
    ASSERT_EQ(host_files_start(), 0);  // the fixture's KEST_DRIVE_C is set
    std::string said = testing::internal::GetCapturedStderr();
    const std::string conf = config() + "/dosbox/dosbox-staging.conf";
    EXPECT_EQ(said, "kest-install: drive D: is " + cd + " (from " + conf + ", line 7)\n");
    EXPECT_EQ(*drive_root(2), root + "/dos");

    unsetenv("KEST_DRIVE_C");
    testing::internal::CaptureStderr();
    // A second start maps everything anew, so C now falls to the configuration, with its "~"
    // expanded.
    ASSERT_EQ(host_files_start(), 0);
    said = testing::internal::GetCapturedStderr();
    // clang-format off
    EXPECT_EQ(said, "kest-install: drive C: is " + games + " (from " + conf + ", line 6)\n"
                    "kest-install: drive D: is " + cd + " (from " + conf + ", line 7)\n");
    // clang-format on
    EXPECT_EQ(read_through_layer("C:\\kest\\main.exe"), "game");
}

// $XDG_CONFIG_HOME moves ~/.config, when it is an absolute path (as the
// XDG rules have it); a relative one counts for nothing.
TEST_F(DosboxConfig, XdgConfigHomeMovesTheConfigurationDirectory) {
    const std::string in_xdg = dir("in-xdg"), in_default = dir("in-default");
    put_conf("xdg/dosbox-x/dosbox-x.conf", "mount d " + in_xdg + "\n");
    put_conf("run/xdg/dosbox-x/dosbox-x.conf", "mount d " + in_xdg + "\n");  // "xdg" from the current directory
    put_conf("home/.config/dosbox-x/dosbox-x.conf", "mount d " + in_default + "\n");
    // The relative "xdg" and the empty value must both fall back to ~/.config. The file below
    // run/xdg mounts in_xdg, so following the relative path would show as the wrong directory.
    const struct {
        std::string xdg, mapped;
    } cases[] = {{root + "/xdg", in_xdg}, {"xdg", in_default}, {"", in_default}};
    for (const auto& c : cases) {
        setenv("XDG_CONFIG_HOME", c.xdg.c_str(), 1);
        testing::internal::CaptureStderr();
        ASSERT_EQ(host_files_start(), 0);
        // Ends the capture and drops the text; the next round could not start a capture while this
        // one is open.
        testing::internal::GetCapturedStderr();
        ASSERT_NE(drive_root(3), nullptr) << c.xdg;
        EXPECT_EQ(*drive_root(3), c.mapped) << c.xdg;
    }
    unsetenv("XDG_CONFIG_HOME");
}

TEST_F(DosboxConfig, ADriveSettingThatIsNoExistingDirectoryIsRefused) {
    put("afile", "x");
    struct Case {
        std::string value;
        std::string line;
    };
    // A variable set to nothing is refused like a bad path; it does not count as unset.
    const Case cases[] = {
        {root + "/missing", "kest-install: KEST_DRIVE_E=" + root + "/missing: no such directory\n"},
        {root + "/afile", "kest-install: KEST_DRIVE_E=" + root + "/afile: not a directory\n"},
        {"", "kest-install: KEST_DRIVE_E=: no directory given\n"},
    };
    for (const Case& c : cases) {
        setenv("KEST_DRIVE_E", c.value.c_str(), 1);
        testing::internal::CaptureStderr();
        EXPECT_EQ(host_files_start(), 2) << c.value;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.line);
        // C, which the fixture sets to a good directory, is read before E and must be dropped
        // again when E is refused.
        EXPECT_EQ(drive_root(2), nullptr);  // nothing half-mapped
    }
}

}  // namespace
