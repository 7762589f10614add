// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/desktop_portal.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/folder_chooser.h"

namespace {

namespace fs = std::filesystem;

// Checks how file URIs become host paths, and how a folder choice goes through the portal or falls
// back to zenity. The URI test is a plain table. The portal tests run on a private bus, with the
// PATH cut down to one directory of their own, so the answers do not depend on the desktop they
// run on. Child starts the bus and the fake portal and reads their output; waiting for a first
// line from each keeps the steps in order. A portal test then calls the chooser and reads back
// what the fake portal says it was asked.
struct UriCase {
    const char* uri;
    bool taken;
    const char* path;
};

TEST(FileUri, OnlyALocalFileUriIsAPath) {
    const UriCase cases[] = {
        {"file:///home/me/dos%20games", true, "/home/me/dos games"},
        {"file:///home/me/caf%C3%A9/%e9t%E9", true, "/home/me/caf\xc3\xa9/\xe9t\xe9"},
        {"file://localhost/games", true, "/games"},
        {"FILE:///games", true, "/games"},
        {"file:///", true, "/"},
        {"file://elsewhere/games", false, ""},
        {"https://example.org/games", false, ""},
        {"file:games", false, ""},
        {"/home/me/games", false, ""},
        {"file:///a%2", false, ""},
        {"file:///a%zz", false, ""},
        {"file:///a%00b", false, ""},
        {"file:///a?b", false, ""},
        {"", false, ""},
    };
    for (const UriCase& c : cases) {
        // The preset text shows that a refused URI leaves the caller's string alone, not merely
        // empty.
        std::string path = "untouched";
        EXPECT_EQ(path_of_file_uri(c.uri, &path), c.taken) << c.uri;
        EXPECT_EQ(path, c.taken ? c.path : "untouched") << c.uri;
    }
}

// A child whose standard output the test reads line by line.
struct Child {
    pid_t pid = -1;
    int out = -1;
    std::string buffered;

    // The words are taken by value because argv points into their writable characters, which must
    // live until the spawn returns. The first word must be a path, since posix_spawn does not
    // search the PATH.
    bool start(std::vector<std::string> words) {
        std::vector<char*> argv;
        argv.reserve(words.size() + 1);
        for (std::string& word : words) argv.push_back(word.data());
        argv.push_back(nullptr);
        int fds[2];
        // Close-on-exec keeps both pipe ends out of this child and later ones; the copy that
        // adddup2 makes as standard output stays open.
        if (pipe2(fds, O_CLOEXEC) != 0) return false;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        // While this process held the writing end too, read() would never report the end of the
        // output.
        close(fds[1]);
        out = fds[0];
        return spawned == 0;
    }
    // The next line, without its end; empty at the end of the output.
    std::string line() {
        for (;;) {
            // One read may bring several lines or a part of one, so what follows the newline stays
            // in `buffered` for the next call.
            const size_t end = buffered.find('\n');
            if (end != std::string::npos) {
                std::string got = buffered.substr(0, end);
                buffered.erase(0, end + 1);
                return got;
            }
            char chunk[512];
            const ssize_t got = read(out, chunk, sizeof chunk);
            if (got < 0 && errno == EINTR) continue;
            // Text after the last newline is dropped here: a line counts only once it is complete.
            if (got <= 0) return {};
            buffered.append(chunk, static_cast<size_t>(got));
        }
    }
    // With `stop` the child is told to end, without it the child must end by itself or this waits
    // on. Gives the exit status, or -1 for a child ended by a signal and when there is none, so a
    // second call does nothing.
    int finish(bool stop) {
        if (pid < 0) return -1;
        if (stop) kill(pid, SIGTERM);
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        pid = -1;
        if (out >= 0) close(out);
        out = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

// A session bus of the test's own, with nothing on it but what a test
// starts, and a zenity that answers at once, for the fallback.
class DesktopPortal : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test's name keep tests that run side by side out of each other's
        // directory.
        dir_ = fs::temp_directory_path() / ("kest-portal-" + std::to_string(getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "services");
        fs::create_directories(dir_ / "bin");
        std::ofstream(dir_ / "bus.conf")
            << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
               " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
               "<busconfig><type>session</type><listen>unix:dir="
            << dir_.string() << "</listen><servicedir>" << (dir_ / "services").string()
            << "</servicedir><policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
               "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n";
        // The temporary stream closes at the end of the statement, so the script is complete
        // before anything runs it.
        std::ofstream(dir_ / "bin" / "zenity") << "#!/bin/sh\necho /from/zenity\n";
        fs::permissions(dir_ / "bin" / "zenity", fs::perms::owner_all);
        const char* path = std::getenv("PATH");
        path_ = path != nullptr ? path : "";
        ASSERT_TRUE(bus_.start({"/usr/bin/dbus-daemon", "--config-file=" + (dir_ / "bus.conf").string(),
                                "--nofork", "--print-address"}));
        // This blocks until the daemon prints its address, or gives an empty line if it ends
        // without one.
        const std::string address = bus_.line();
        ASSERT_FALSE(address.empty()) << "dbus-daemon gave no address: the set-up (make deps) installs it";
        // Set only now, as the address is not known earlier; the fake portal and dbus-send inherit
        // it through environ.
        setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
        setenv("PATH", (dir_ / "bin").c_str(), 1);
    }
    // A test may have ended its portal already or never started one; finish() then returns at
    // once.
    void TearDown() override {
        portal_.finish(true);
        bus_.finish(true);
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
        setenv("PATH", path_.c_str(), 1);
        fs::remove_all(dir_);
    }
    void start_portal(const std::vector<std::string>& answer) {
        std::vector<std::string> words = {KEST_FAKE_PORTAL_BIN};
        words.insert(words.end(), answer.begin(), answer.end());
        ASSERT_TRUE(portal_.start(words));
        // Waiting for this line keeps a test from asking before the fake portal has reported
        // itself.
        ASSERT_EQ(portal_.line(), "owned");
    }

    fs::path dir_;
    std::string path_;
    Child bus_;
    Child portal_;
};

// `answer` is the fake portal's argument list; `folder` is what the chooser must leave in the
// string, empty after a cancel.
struct PortalCase {
    std::vector<std::string> answer;
    FolderAnswer expected;
    const char* folder;
};

// What the portal answers becomes the chooser's answer; an answer that names
// no local folder leaves the choice to zenity.
TEST_F(DesktopPortal, ItsAnswerIsTheChoosersAndItWasAskedForAFolder) {
    // A cancel must end the matter: had zenity been asked, the result would be FOLDER_CHOSEN. The
    // last two answers do name something, but no usable local path, so there /from/zenity is
    // expected. The %E9 case shows that bytes which are not UTF-8 pass unchanged.
    const PortalCase cases[] = {
        {{"file:///home/me/dos%20games/caf%C3%A9"}, FOLDER_CHOSEN, "/home/me/dos games/caf\xc3\xa9"},
        {{"file:///home/me/%E9t%E9"}, FOLDER_CHOSEN, "/home/me/\xe9t\xe9"},
        {{"cancel"}, FOLDER_NOT_CHOSEN, ""},
        {{"other", "/org/freedesktop/portal/desktop/request/old/1", "file:///games"}, FOLDER_CHOSEN, "/games"},
        {{"https://example.org/games"}, FOLDER_CHOSEN, "/from/zenity"},
        {{"file:///a%00b"}, FOLDER_CHOSEN, "/from/zenity"},
    };
    for (const PortalCase& c : cases) {
        SCOPED_TRACE(c.answer.back());
        start_portal(c.answer);
        EXPECT_TRUE(desktop_portal_found());
        std::string folder;
        EXPECT_EQ(choose_folder("The folder \xc3\xa9", "/home/me", &folder), c.expected);
        EXPECT_EQ(folder, c.folder);
        const std::string asked = portal_.line();
        EXPECT_TRUE(
            asked.starts_with("title=The folder \xc3\xa9 directory=1 modal=1 current_folder=/home/me token=kest"))
            << asked;
        // Each case has a fake portal of its own, which must exit by itself with 0 before the next
        // one starts.
        EXPECT_EQ(portal_.finish(false), 0);
    }
}

// Takes the choices away one by one: first the bus has no portal but zenity is there, then zenity
// goes, and last the bus address.
TEST_F(DesktopPortal, WithoutOneZenityChooses) {
    EXPECT_FALSE(desktop_portal_found());
    EXPECT_TRUE(folder_chooser_found());
    std::string folder;
    EXPECT_EQ(choose_folder("title", "/home/me", &folder), FOLDER_CHOSEN);
    EXPECT_EQ(folder, "/from/zenity");

    // Neither a portal nor a program: no chooser to offer.
    fs::remove(dir_ / "bin" / "zenity");
    EXPECT_FALSE(folder_chooser_found());
    EXPECT_EQ(choose_folder("title", "/home/me", &folder), NO_FOLDER_CHOOSER);

    // No bus at all, and none started to find one.
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    // Without an address libdbus can still look for a bus in XDG_RUNTIME_DIR, so that is pointed
    // at a directory without one. The old value is copied, since setenv may invalidate what getenv
    // returned.
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const std::string saved = runtime != nullptr ? runtime : "";
    setenv("XDG_RUNTIME_DIR", dir_.c_str(), 1);
    EXPECT_FALSE(desktop_portal_found());
    EXPECT_EQ(choose_folder("title", "/home/me", &folder), NO_FOLDER_CHOOSER);
    if (runtime != nullptr) setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
    else unsetenv("XDG_RUNTIME_DIR");
}

// A portal the bus would start when asked is offered too, with no program
// on the PATH.
TEST_F(DesktopPortal, OneTheBusCanStartIsOffered) {
    fs::remove(dir_ / "bin" / "zenity");
    EXPECT_FALSE(folder_chooser_found());
    std::ofstream(dir_ / "services" / "portal.service")
        << "[D-BUS Service]\nName=org.freedesktop.portal.Desktop\nExec=" << KEST_FAKE_PORTAL_BIN << " cancel\n";
    Child reload;
    // The daemon was already running when the service file was written, so it is told to read its
    // configuration again. Waiting for the printed reply makes sure that this is done before the
    // portal is looked for.
    ASSERT_TRUE(reload.start({"/usr/bin/dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
                              "/org/freedesktop/DBus", "org.freedesktop.DBus.ReloadConfig"}));
    EXPECT_FALSE(reload.line().empty());
    EXPECT_EQ(reload.finish(false), 0);
    EXPECT_TRUE(desktop_portal_found());
    EXPECT_TRUE(folder_chooser_found());
}

}  // namespace
