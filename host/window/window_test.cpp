// SPDX-License-Identifier: GPL-2.0-or-later
// The installer in a real window on a virtual X display, driven by real X
// input events and looked at through screenshots of the display.
#include <dlfcn.h>
#include <fcntl.h>
#include <png.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "host/window/geometry.h"

// Last: its macros would clash with names in the headers above.
#include <X11/Xlib.h>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using Strings = std::vector<std::string>;

// The start of the window's title, which then names the data disk and drive
// C:, and the title of the message boxes.
constexpr const char* WINDOW_TITLE = "KESTRAVOL Data Disk Installer";
// The window is searched for by its class: xdotool's search by name reads
// only a title in Latin-1, and the title holds a dash and the host's paths.
constexpr const char* WINDOW_CLASS = "kest-install";
constexpr int SCREEN_W = 1280;
constexpr int SCREEN_H = 1024;

// ---- processes -------------------------------------------------------------

// The test's environment without any setting of the installer or display,
// plus the given ones.
Strings child_env(const Strings& extra) {
    Strings env;
    auto replaced = [&](const std::string& entry) {
        const std::string name = entry.substr(0, entry.find('=') + 1);
        for (const std::string& e : extra)
            if (e.rfind(name, 0) == 0) return true;
        return false;
    };
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        if (entry.rfind("KEST_", 0) == 0 || entry.rfind("DISPLAY=", 0) == 0 ||
            entry.rfind("WAYLAND_DISPLAY=", 0) == 0 || replaced(entry))
            continue;
        env.push_back(entry);
    }
    // No message box that waits for a click: the test seam keeps its text.
    // "KEST_TEST_MESSAGE_BOX=" with no file: the real boxes.
    bool box_named = false;
    for (const std::string& e : extra) box_named = box_named || e.rfind("KEST_TEST_MESSAGE_BOX=", 0) == 0;
    if (!box_named) env.push_back("KEST_TEST_MESSAGE_BOX=/dev/null");
    for (const std::string& e : extra)
        if (e != "KEST_TEST_MESSAGE_BOX=") env.push_back(e);
    return env;
}

std::vector<char*> c_strings(Strings& strings) {
    std::vector<char*> out;
    for (std::string& s : strings) out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

constexpr int DISCARD = -2;

// Starts a program; its standard output goes to out_fd and its errors to
// err_fd when those are not -1 (DISCARD: nowhere).
pid_t spawn(Strings argv, Strings env, const std::string& cwd = "", int out_fd = -1, int keep_fd = -1,
            int err_fd = -1) {
    std::vector<char*> args = c_strings(argv);
    std::vector<char*> envp = c_strings(env);
    const pid_t pid = fork();
    if (pid != 0) return pid;          // -1 when it failed
    prctl(PR_SET_PDEATHSIG, SIGKILL);  // a test that dies leaves nothing running behind it
    if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(126);
    const int null_fd = open("/dev/null", O_RDWR);
    dup2(null_fd, 0);
    dup2(out_fd != -1 ? out_fd : null_fd, 1);
    if (err_fd != -1) dup2(err_fd == DISCARD ? null_fd : err_fd, 2);
    for (int fd = 3; fd < 256; ++fd)
        if (fd != keep_fd) close(fd);
    execvpe(args[0], args.data(), envp.data());
    _exit(127);
}

// The exit status, however long the program takes: a busy machine is no
// fault of the program's.
int wait_exit(pid_t pid, rusage* usage = nullptr) {
    if (pid <= 0) return -1;  // never a wait for anything else
    int status = 0;
    rusage ru{};
    if (wait4(pid, &status, 0, &ru) != pid) return -1;
    if (usage != nullptr) *usage = ru;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// True once the process has ended; it stays unreaped for wait_exit.
bool has_ended(pid_t pid) {
    if (pid <= 0) return true;
    siginfo_t info{};
    return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid;
}

// A file of /proc, read with the plain calls: a process that ends while it
// is read makes the read fail, which a stream would throw for.
std::string proc_text(const fs::path& path) {
    std::string text;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return text;
    char buf[4096];
    for (ssize_t got; (got = read(fd, buf, sizeof buf)) > 0;) text.append(buf, static_cast<size_t>(got));
    close(fd);
    return text;
}

// The processes started beneath this one: children, theirs, and so on.
std::vector<pid_t> descendants() {
    std::vector<pid_t> found;
    std::vector<pid_t> todo = {getpid()};
    while (!todo.empty()) {
        const pid_t pid = todo.back();
        todo.pop_back();
        std::error_code ec;
        for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
            std::istringstream in(proc_text(task.path() / "children"));
            for (pid_t child = 0; in >> child;) {
                found.push_back(child);
                todo.push_back(child);
            }
        }
    }
    return found;
}

// True when every thread of every process beneath the test sleeps (or has
// ended): none has anything to do until something new comes to it.
bool all_asleep() {
    for (const pid_t pid : descendants()) {
        std::error_code ec;
        for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
            const std::string all = proc_text(task.path() / "stat");
            const size_t after_name = all.rfind(')');
            if (after_name == std::string::npos || all.size() <= after_name + 2) continue;  // gone meanwhile
            const char state = all[after_name + 2];
            if (state != 'S' && state != 'Z' && state != 'I') return false;
        }
    }
    return true;
}

// Every wait for what the programs under test do next gives up only once
// they have all been seen asleep at many looks while what it watches stayed
// the same: nothing more will come then without new input (a lost key or
// click, a request the window manager let pass), and the test fails instead
// of waiting for good. A busy machine makes such a wait longer, never
// shorter: a program with work to do is not asleep.
constexpr int STILL_LOOKS = 300;

struct Stillness {
    int looks_needed = STILL_LOOKS;
    uint64_t seen = 0;  // a mark of what the wait watches, as last looked at
    int asleep_looks = 0;
    std::chrono::steady_clock::time_point counted{};

    // Called at each look with the mark of what the wait watches now; true
    // once the wait should give up.
    bool hopeless(uint64_t mark = 0) {
        if (mark != seen) {
            seen = mark;
            asleep_looks = 0;
            return false;
        }
        // Sleeping programs are counted no more often than this, which also
        // keeps the looks at /proc from slowing a wait that measures time.
        const auto now = std::chrono::steady_clock::now();
        if (now - counted < std::chrono::milliseconds(10)) return false;
        counted = now;
        return all_asleep() && ++asleep_looks >= looks_needed;
    }
};

uint64_t mark_of(const std::string& text) { return std::hash<std::string>{}(text); }

// Runs a program to its end and answers what it printed (on stderr instead
// of stdout with errors_instead).
std::string run_output(Strings argv, Strings env, int* status, const std::string& cwd = "",
                       bool errors_instead = false) {
    int fds[2];
    if (pipe(fds) != 0) return "";
    const pid_t pid = spawn(std::move(argv), std::move(env), cwd, errors_instead ? -1 : fds[1], -1,
                            errors_instead ? fds[1] : -1);
    close(fds[1]);
    std::string out;
    char buf[4096];
    ssize_t got;
    while ((got = read(fds[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(got));
    close(fds[0]);
    *status = wait_exit(pid);
    return out;
}

// The display's libraries (D-Bus, the GL driver, unloaded before the end)
// keep allocations that a leak check would blame on the installer; the
// headless runs of the same program keep the check.
std::string no_leak_check() {
    const char* asan = std::getenv("ASAN_OPTIONS");
    return std::string("ASAN_OPTIONS=") + (asan != nullptr ? std::string(asan) + ":" : "") + "detect_leaks=0";
}

// ---- the virtual display -----------------------------------------------------

struct VirtualDisplay {
    pid_t pid = -1;
    std::string name;  // ":N"

    // False (with the reason) when no virtual display can be started here.
    bool start(std::string* why) {
        int fds[2];
        if (pipe(fds) != 0) {
            *why = "no pipe";
            return false;
        }
        // No reset when the last client leaves: a reset would write the
        // display number again, and end the server when that fails.
        pid = spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0",
                     std::to_string(SCREEN_W) + "x" + std::to_string(SCREEN_H) + "x24", "-nolisten", "tcp",
                     "-noreset"},
                    child_env({}), "", -1, fds[1], DISCARD);
        close(fds[1]);
        // The server writes the number and then a line end, and ends itself
        // if either cannot be written: read up to the line end, or to the
        // pipe's end when the server has gone.
        std::string number;
        while (number.find('\n') == std::string::npos) {
            char buf[32];
            const ssize_t got = read(fds[0], buf, sizeof buf);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) break;
            number.append(buf, static_cast<size_t>(got));
        }
        close(fds[0]);
        while (!number.empty() && (number.back() == '\n' || number.back() == ' ')) number.pop_back();
        if (number.empty()) {
            *why = "Xvfb did not start (is the xvfb package installed?)";
            stop();
            return false;
        }
        name = ":" + number;
        return true;
    }

    void stop() {
        if (pid <= 0) return;
        kill(pid, SIGTERM);
        wait_exit(pid);
        pid = -1;
    }

    Strings env(const Strings& extra = {}) const {
        Strings all = extra;
        all.push_back("DISPLAY=" + name);
        return child_env(all);
    }

    // xdotool with the given arguments; answers its output.
    std::string xdotool(const Strings& args, int* status = nullptr) const {
        Strings argv = {"xdotool"};
        argv.insert(argv.end(), args.begin(), args.end());
        int st = 0;
        std::string out = run_output(argv, env(), &st);
        if (status != nullptr) *status = st;
        return out;
    }
};

// ---- pictures ------------------------------------------------------------------

struct Picture {
    uint32_t w = 0, h = 0;
    std::vector<uint8_t> rgb;
    // 0xFFFFFFFF off the picture: no colour of a 24-bit display.
    uint32_t at(int32_t x, int32_t y) const {
        if (x < 0 || y < 0 || static_cast<uint32_t>(x) >= w || static_cast<uint32_t>(y) >= h) return 0xFFFFFFFFu;
        const size_t i = (static_cast<size_t>(y) * w + static_cast<size_t>(x)) * 3;
        return uint32_t{rgb[i]} << 16 | uint32_t{rgb[i + 1]} << 8 | rgb[i + 2];
    }
};

bool read_png(const std::string& path, Picture* out) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    image.format = PNG_FORMAT_RGB;
    out->w = image.width;
    out->h = image.height;
    out->rgb.assign(PNG_IMAGE_SIZE(image), 0);
    const bool ok = png_image_finish_read(&image, nullptr, out->rgb.data(), 0, nullptr) != 0;
    png_image_free(&image);
    return ok;
}

struct EndingStep {
    const char* at;  // a trace line holding this text
    std::function<void(pid_t)> act;
    bool again = false;  // acts again while the installer sleeps on (a key lost between steps)
};

struct Ending {
    int status = -1;
    std::string err, box;
};

// What the box at the end of a run holds.
enum EndBox : uint8_t { NO_BOX, CAUSE_AND_SUMMARY, SUMMARY };

struct WindowPlace {
    int32_t x = 0, y = 0, w = 0, h = 0;
};

// ---- the fixture -------------------------------------------------------------------

// The start screen: English flag framed, the pointer in the middle.
constexpr const char* TITLE_SCRIPT = "wait 2\nsnap title.png\nkey ESC\n";

class SdlWindow : public testing::Test {
protected:
    void SetUp() override {
        std::string why;
        if (!display_.start(&why)) GTEST_SKIP() << "no virtual display: " << why;
        root_ = fs::temp_directory_path() / ("kest_sdl_" + std::to_string(getpid()) + "_" +
                                             testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        fs::create_directories(root_);
        // What the installer starts and leaves behind comes back to the test, which ends it.
        prctl(PR_SET_CHILD_SUBREAPER, 1);
    }

    void TearDown() override {
        if (HasFailure() && !installer_errors_.empty())
            std::fprintf(stderr, "the installer's errors:\n%s", proc_text(installer_errors_).c_str());
        // What the display showed when a step failed, beside the test's files.
        if (HasFailure() && display_.pid > 0) {
            int status = 0;
            run_output({"import", "-window", "root", (root_ / "failed.png").string()}, display_.env(), &status);
        }
        if (installer_ > 0) {
            kill(installer_, SIGKILL);
            wait_exit(installer_);
        }
        if (weston_ > 0) {
            kill(weston_, SIGTERM);
            wait_exit(weston_);
        }
        display_.stop();
        // Whatever a failed step left running (a window manager, a box)
        // would keep the test's output open after the test has ended.
        for (const pid_t pid : descendants()) kill(pid, SIGKILL);
        while (waitpid(-1, nullptr, 0) > 0 || errno == EINTR) {
        }
        if (!HasFailure()) fs::remove_all(root_);
    }

    // A demo world under root_/name; answers its directory.
    fs::path make_world(const std::string& name) {
        fs::path dir = root_ / name;
        int status = 0;
        run_output({KEST_MKDEMO_BIN, dir.string()}, child_env({}), &status);
        EXPECT_EQ(status, 0) << "kest-mkdemo " << dir;
        return dir;
    }

    void start_installer(const fs::path& world, const Strings& extra = {}) {
        Strings settings = {"KEST_HOST=sdl", "KEST_DRIVE_C=" + (world / "c").string(),
                            "KEST_TRACE=" + (world / "trace.txt").string()};
        settings.push_back(no_leak_check());
        settings.insert(settings.end(), extra.begin(), extra.end());
        trace_ = world / "trace.txt";
        // Its errors beside the trace, told when the test fails.
        installer_errors_ = world / "installer_err.txt";
        const int err_fd = open(installer_errors_.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        installer_ = spawn({KEST_INSTALL_BIN}, display_.env(settings), (world / "disk").string(), -1, -1, err_fd);
        if (err_fd >= 0) close(err_fd);
    }

    // The installer's status once it has ended; one that only waits for
    // input that never came is ended by the test, which fails.
    int finish_installer(rusage* usage = nullptr) {
        for (Stillness still; !has_ended(installer_);) {
            if (still.hopeless()) {
                ADD_FAILURE() << "the installer still waits for input; ended by the test\n"
                              << (fs::is_regular_file(trace_) ? trace_text() : "");
                kill(installer_, SIGKILL);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        const int status = wait_exit(installer_, usage);
        installer_ = -1;
        return status;
    }

    // The installer started as the desktop entry starts it: in the home
    // directory, HOME there, no terminal and no setting of its own but the
    // data disks' roots, the trace and the box seam (base/box.txt, unless
    // "KEST_TEST_MESSAGE_BOX=" asks for the real boxes); its errors go to
    // base/err.
    void start_from_menu(const fs::path& base, const fs::path& home, const fs::path& media,
                         const Strings& extra = {}) {
        trace_ = base / "trace.txt";
        const int err_fd = open((base / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        Strings settings = {"HOME=" + home.string(), "KEST_MEDIA_ROOTS=" + media.string(),
                            "KEST_TRACE=" + trace_.string(), no_leak_check()};
        if (std::find(extra.begin(), extra.end(), "KEST_TEST_MESSAGE_BOX=") == extra.end())
            settings.push_back("KEST_TEST_MESSAGE_BOX=" + (base / "box.txt").string());
        settings.insert(settings.end(), extra.begin(), extra.end());
        installer_ = spawn({KEST_INSTALL_BIN}, display_.env(settings), home.string(), -1, -1, err_fd);
        close(err_fd);
    }

    std::string window_title(const std::string& id) const {
        std::string title = display_.xdotool({"getwindowname", id});
        if (!title.empty() && title.back() == '\n') title.pop_back();
        return title;
    }

    // Runs the installer headless in a world with a script; answers its exit status.
    int run_headless(const fs::path& world, const std::string& script_text) {
        const fs::path script = world / "script.txt";
        std::ofstream(script) << script_text;
        trace_ = world / "trace.txt";
        installer_ = spawn({KEST_INSTALL_BIN},
                           child_env({"KEST_HOST=headless", "KEST_DRIVE_C=" + (world / "c").string(),
                                      "KEST_SCRIPT=" + script.string(), "KEST_TRACE=" + trace_.string()}),
                           (world / "disk").string());
        return finish_installer();
    }

    // The title screen as the headless host shows it, in a world of its own.
    void headless_title(Picture* title) {
        const fs::path reference_world = make_world("headless");
        ASSERT_EQ(run_headless(reference_world, TITLE_SCRIPT), 0) << trace_text();
        ASSERT_TRUE(read_png((reference_world / "disk" / "title.png").string(), title));
    }

    // The installer in a window on a fresh world, up to its title screen.
    void open_window_on_title(std::string* id) {
        start_installer(make_world("window"));
        *id = find_window();
        ASSERT_FALSE(id->empty()) << window_missing_;
        ASSERT_NE(wait_trace("state STATE_CHOOSE_LANGUAGE"), Clock::time_point{});
    }

    std::string trace_text() const {
        std::ifstream in(trace_);
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    }

    // Waits until the trace holds the text; answers when that was seen, or
    // the time point zero when the installer ended without writing it (or
    // sleeps with nothing more to write).
    Clock::time_point wait_trace(const std::string& text, int still_looks = STILL_LOOKS) const {
        size_t seen = 0;
        std::string carry;
        Stillness still;
        still.looks_needed = still_looks;
        for (bool last_look = false; !last_look;) {
            // What it wrote before the end is read once more.
            last_look = has_ended(installer_) || still.hopeless(seen);
            std::ifstream in(trace_);
            in.seekg(static_cast<std::streamoff>(seen));
            std::string more((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            seen += more.size();
            carry += more;
            if (carry.find(text) != std::string::npos) return Clock::now();
            if (carry.size() > text.size()) carry.erase(0, carry.size() - text.size());
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return Clock::time_point{};
    }

    // Acts (a key, a click, a pad's button) until the trace holds the text.
    // An act that comes between the step that shows a screen and the one
    // that waits on it is taken by the step in between and lost, as on DOS:
    // when the installer then sleeps on with nothing new, it acts again.
    Clock::time_point act_until(const std::function<void()>& act, const std::string& text) const {
        constexpr int ACTS = 3;
        for (int done = 1;; ++done) {
            act();
            const Clock::time_point seen = wait_trace(text, done < ACTS ? STILL_LOOKS / 3 : STILL_LOOKS);
            if (seen != Clock::time_point{} || done == ACTS || has_ended(installer_)) return seen;
            std::fprintf(stderr, "acted again (%d) for \"%s\"\n", done + 1, text.c_str());
        }
    }

    Clock::time_point press_until(const std::string& key, const std::string& text) const {
        return act_until([&] { display_.xdotool({"key", key}); }, text);
    }

    // Waits until the trace holds the text `times` times; as wait_trace.
    Clock::time_point wait_trace_count(const std::string& text, size_t times) const {
        Stillness still;
        for (bool last_look = false; !last_look;) {
            const std::string all = trace_text();
            last_look = has_ended(installer_) || still.hopeless(all.size());
            size_t count = 0;
            for (size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + 1)) ++count;
            if (count >= times) return Clock::now();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return Clock::time_point{};
    }

    // Waits until the installer is seen asleep at a few looks in a row, as it
    // is while a still screen waits for input (or until it has ended).
    void wait_asleep() const {
        for (int asleep = 0; asleep < 5 && !has_ended(installer_);) {
            const std::string all = proc_text("/proc/" + std::to_string(installer_) + "/stat");
            const size_t after_name = all.rfind(')');
            const bool sleeping = after_name != std::string::npos && all.size() > after_name + 2 &&
                                  all[after_name + 2] == 'S';
            asleep = sleeping ? asleep + 1 : 0;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    // True once a window manager has taken the display: it names its own
    // window on the root window.
    bool window_manager_ready() const {
        void* x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
        if (x11 == nullptr) return false;
        auto open_display = reinterpret_cast<Display* (*)(const char*)>(dlsym(x11, "XOpenDisplay"));
        auto intern_atom = reinterpret_cast<Atom (*)(Display*, const char*, Bool)>(dlsym(x11, "XInternAtom"));
        auto get_property =
            reinterpret_cast<int (*)(Display*, Window, Atom, long, long, Bool, Atom, Atom*, int*, unsigned long*,
                                     unsigned long*, unsigned char**)>(dlsym(x11, "XGetWindowProperty"));
        auto x_free = reinterpret_cast<int (*)(void*)>(dlsym(x11, "XFree"));
        auto close_display = reinterpret_cast<int (*)(Display*)>(dlsym(x11, "XCloseDisplay"));
        Display* x = open_display != nullptr ? open_display(display_.name.c_str()) : nullptr;
        bool ready = false;
        if (x != nullptr) {
            Atom type = 0;
            int format = 0;
            unsigned long count = 0, after = 0;
            unsigned char* data = nullptr;
            const Atom check = intern_atom(x, "_NET_SUPPORTING_WM_CHECK", False);
            if (get_property(x, DefaultRootWindow(x), check, 0, 1, False, AnyPropertyType, &type, &format, &count,
                             &after, &data) == Success)
                ready = count == 1;
            if (data != nullptr) x_free(data);
            close_display(x);
        }
        dlclose(x11);
        return ready;
    }

    // A Wayland compositor, weston, on the virtual X display, with the
    // arguments given (its backend and shell); answers the environment that
    // names it to the installer, or {} (with the reason in *why) when it ends
    // before it listens.
    Strings start_weston(const Strings& args, std::string* why) {
        const fs::path runtime = root_ / "run";
        fs::create_directories(runtime);
        fs::permissions(runtime, fs::perms::owner_all);  // as XDG_RUNTIME_DIR must be
        const std::string socket = "kest-wayland";
        Strings argv = {"weston", "--socket=" + socket, "--no-config", "--use-pixman"};
        argv.insert(argv.end(), args.begin(), args.end());
        weston_ = spawn(argv, display_.env({"XDG_RUNTIME_DIR=" + runtime.string()}), "", -1, -1, DISCARD);
        // Its socket appears once its backend and shell are loaded.
        for (Stillness still; !fs::exists(runtime / socket);) {
            if (has_ended(weston_)) {
                *why = "weston ended before it listened (is the weston package installed?)";
                return {};
            }
            if (still.hopeless()) {
                *why = "weston sleeps and does not listen";
                return {};
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return {"WAYLAND_DISPLAY=" + socket, "XDG_RUNTIME_DIR=" + runtime.string()};
    }

    // The installer's window (or another that xdotool's search finds), once
    // it is shown; "" (with the reason in window_missing_) when none comes or
    // the installer ended.
    std::string find_window(const Strings& search = {"--class", WINDOW_CLASS}) {
        for (Stillness still;;) {
            Strings args = {"search", "--onlyvisible"};
            args.insert(args.end(), search.begin(), search.end());
            const std::string found = display_.xdotool(args);
            if (!found.empty()) return found.substr(0, found.find('\n'));
            int status = 0;
            if (waitpid(installer_, &status, WNOHANG) == installer_) {
                installer_ = -1;
                window_missing_ = "the installer ended with status " + std::to_string(WEXITSTATUS(status));
                if (waitpid(display_.pid, &status, WNOHANG) == display_.pid) {
                    display_.pid = -1;
                    window_missing_ += "; the virtual display had ended (" +
                                       (WIFSIGNALED(status) ? "signal " + std::to_string(WTERMSIG(status))
                                                            : "status " + std::to_string(WEXITSTATUS(status))) +
                                       ")";
                }
                return "";
            }
            if (still.hopeless()) {
                window_missing_ = "the installer sleeps and shows no window";
                return "";
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }

    // Runs the installer in the world's disk with these settings (a display
    // with KEST_HOST=sdl) and its trace through a pipe: at the first line
    // holding each step's text, in turn, the step acts. Answers how it ended.
    Ending run_to_ending(const fs::path& world, const Strings& settings, const std::vector<EndingStep>& steps) {
        const fs::path fifo = world / "trace.fifo";
        EXPECT_EQ(mkfifo(fifo.c_str(), 0600), 0);
        // Read and write: the installer's open never waits, and the pipe
        // never ends before the test has read it all.
        const int trace = open(fifo.c_str(), O_RDWR | O_NONBLOCK);
        const fs::path err = world / "err.txt";
        const int err_fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        Strings all = settings;
        all.push_back("KEST_TRACE=" + fifo.string());
        const bool window = std::find(settings.begin(), settings.end(), "KEST_HOST=sdl") != settings.end();
        installer_ = spawn({KEST_INSTALL_BIN}, window ? display_.env(all) : child_env(all),
                           (world / "disk").string(), -1, -1, err_fd);
        close(err_fd);
        size_t next = 0;
        std::string pending;
        // Looks a poll apart: a few of them are a long stillness.
        constexpr int STILL_POLLS = 10;
        Stillness still;
        still.looks_needed = STILL_POLLS;
        int again = 0;
        size_t taken = 0;
        for (bool ended = false;;) {
            char buf[4096];
            const ssize_t got = read(trace, buf, sizeof buf);
            if (got > 0) {
                pending.append(buf, static_cast<size_t>(got));
                taken += static_cast<size_t>(got);
                for (size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1))
                    if (next < steps.size() && pending.substr(0, end).find(steps[next].at) != std::string::npos)
                        steps[next++].act(installer_);
                continue;
            }
            if (ended) break;  // everything it wrote before its end has been read
            ended = has_ended(installer_);
            // An installer that waits for input no step gives: the last
            // step acts again where that may help (see act_until), else
            // the steps fail and finish_installer ends it.
            if (!ended && still.hopeless(taken)) {
                if (next == 0 || !steps[next - 1].again || again == 2) break;
                std::fprintf(stderr, "acted again (%d) after \"%s\"\n", ++again + 1, steps[next - 1].at);
                steps[next - 1].act(installer_);
                still = Stillness{};
                still.looks_needed = STILL_POLLS;
            }
            if (!ended) {
                pollfd p = {trace, POLLIN, 0};
                poll(&p, 1, 100);  // a look now and then for an end that wrote nothing more
            }
        }
        close(trace);
        EXPECT_EQ(next, steps.size()) << "steps reached";
        Ending out;
        out.status = finish_installer();
        std::stringstream said, shown;
        said << std::ifstream(err).rdbuf();
        shown << std::ifstream(world / "box.txt").rdbuf();
        out.err = said.str();
        out.box = shown.str();
        return out;
    }

    WindowPlace window_place(const std::string& id) const {
        const std::string shell = display_.xdotool({"getwindowgeometry", "--shell", id});
        std::map<std::string, int32_t> values;
        std::istringstream lines(shell);
        for (std::string line; std::getline(lines, line);) {
            const size_t eq = line.find('=');
            int32_t value = 0;
            if (eq != std::string::npos &&
                std::from_chars(line.data() + eq + 1, line.data() + line.size(), value).ec == std::errc{})
                values[line.substr(0, eq)] = value;
        }
        return WindowPlace{values["X"], values["Y"], values["WIDTH"], values["HEIGHT"]};
    }

    // Waits until the window has the size given (a resize takes a moment),
    // or the installer has ended, or the window is gone (a window replaced
    // after it was shown would otherwise be waited for forever).
    WindowPlace wait_window_size(const std::string& id, int32_t w, int32_t h) const {
        for (Stillness still;;) {
            const WindowPlace place = window_place(id);
            if ((place.w == w && place.h == h) || has_ended(installer_)) return place;
            if (still.hopeless(static_cast<uint64_t>(place.w) << 32 | static_cast<uint32_t>(place.h))) {
                ADD_FAILURE() << "window " << id << " stays " << place.w << "x" << place.h << ", not " << w << "x"
                              << h;
                return place;
            }
            int status = 0;
            display_.xdotool({"getwindowname", id}, &status);
            if (status != 0) {
                ADD_FAILURE() << "window " << id << " is gone while waiting for " << w << "x" << h;
                return place;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    // True once the window has gone; false when it stays while everything
    // sleeps.
    bool window_gone(const std::string& id) const {
        Stillness still;
        still.looks_needed = 100;
        for (;;) {
            int status = 0;
            display_.xdotool({"getwindowname", id}, &status);
            if (status != 0) return true;
            if (still.hopeless()) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    // Puts the real pointer on the middle of a screen pixel of the picture.
    void move_mouse_to_pixel(const std::string& id, const WindowPlace& place, int16_t px, int16_t py) const {
        const PictureRect rect = picture_in(place);
        int32_t ox = 0;
        int32_t oy = 0;
        layout_to_output(rect, static_cast<int16_t>(2 * px), static_cast<int16_t>(2 * py), &ox, &oy);
        // The pointer is seen where it was put: a move the display let pass
        // (a window manager busy with the window) is made again.
        const int32_t want_x = place.x + ox;
        const int32_t want_y = place.y + oy;
        for (int move = 1; move <= 10; ++move) {
            int status = 0;
            display_.xdotool({"mousemove", "--window", id, std::to_string(ox), std::to_string(oy)}, &status);
            const std::string at = display_.xdotool({"getmouselocation", "--shell"});
            if (status == 0 && at.find("X=" + std::to_string(want_x) + "\nY=" + std::to_string(want_y) + "\n") !=
                                   std::string::npos)
                return;
            std::fprintf(stderr, "move %d to %d,%d: xdotool status %d, the pointer at %s\n", move, want_x, want_y,
                         status, at.c_str());
        }
        ADD_FAILURE() << "the pointer never came to " << want_x << "," << want_y;
    }

    Picture screenshot(const std::string& name) const {
        const std::string path = (root_ / (name + ".png")).string();
        int status = 0;
        run_output({"import", "-window", "root", path}, display_.env(), &status);
        Picture shot;
        EXPECT_EQ(status, 0) << "import";
        EXPECT_TRUE(read_png(path, &shot)) << path;
        return shot;
    }

    // Pixels of the window's picture that differ from a 320 x 200 reference
    // (sampled at the middle of each screen pixel); waits for the window to
    // catch up with the installer, as long as anything on the display moves.
    uint32_t picture_mismatches(const std::string& name, const WindowPlace& place,
                                const Picture& reference) const {
        uint32_t wrong = 0;
        Stillness still;
        still.looks_needed = 30;  // each look is a whole screenshot
        for (int attempt = 1;; ++attempt) {
            const Picture shot = screenshot(name);
            if (shot.w != SCREEN_W || shot.h != SCREEN_H) return PICTURE_WIDTH * PICTURE_HEIGHT;
            const PictureRect rect = picture_in(place);
            wrong = 0;
            for (int16_t py = 0; py < PICTURE_HEIGHT; ++py) {
                for (int16_t px = 0; px < PICTURE_WIDTH; ++px) {
                    int32_t ox = 0;
                    int32_t oy = 0;
                    layout_to_output(rect, static_cast<int16_t>(2 * px), static_cast<int16_t>(2 * py), &ox, &oy);
                    if (shot.at(place.x + ox, place.y + oy) != reference.at(px, py)) ++wrong;
                }
            }
            if (wrong == 0 || has_ended(installer_)) return wrong;
            if (still.hopeless(mark_of(std::string(shot.rgb.begin(), shot.rgb.end())))) {
                std::fprintf(stderr, "%s: %u pixels still differ after %d looks at a still display\n",
                             name.c_str(), wrong, attempt);
                return wrong;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    // Asks the window to close, as a window manager does when its close button is clicked.
    bool close_window(const std::string& id) const {
        void* x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
        if (x11 == nullptr) return false;
        auto open_display = reinterpret_cast<Display* (*)(const char*)>(dlsym(x11, "XOpenDisplay"));
        auto intern_atom = reinterpret_cast<Atom (*)(Display*, const char*, Bool)>(dlsym(x11, "XInternAtom"));
        auto send_event = reinterpret_cast<Status (*)(Display*, Window, Bool, long, XEvent*)>(dlsym(x11,
                                                                                                    "XSendEvent"));
        auto flush = reinterpret_cast<int (*)(Display*)>(dlsym(x11, "XFlush"));
        auto close_display = reinterpret_cast<int (*)(Display*)>(dlsym(x11, "XCloseDisplay"));
        Display* x = open_display != nullptr ? open_display(display_.name.c_str()) : nullptr;
        bool sent = false;
        if (x != nullptr) {
            const Window window = std::strtoul(id.c_str(), nullptr, 10);
            XEvent event{};
            event.xclient.type = ClientMessage;
            event.xclient.window = window;
            event.xclient.message_type = intern_atom(x, "WM_PROTOCOLS", False);
            event.xclient.format = 32;
            event.xclient.data.l[0] = static_cast<long>(intern_atom(x, "WM_DELETE_WINDOW", False));
            event.xclient.data.l[1] = CurrentTime;
            sent = send_event(x, window, False, NoEventMask, &event) != 0;
            flush(x);
            close_display(x);
        }
        dlclose(x11);
        return sent;
    }

    // Black all around the picture's place in the window.
    bool borders_black(const Picture& shot, const WindowPlace& place) const {
        const PictureRect rect = picture_in(place);
        for (int32_t y = 0; y < place.h; y += 3) {
            for (int32_t x = 0; x < place.w; x += 3) {
                if (output_inside_picture(rect, x, y)) continue;
                if (shot.at(place.x + x, place.y + y) != 0) return false;
            }
        }
        return true;
    }

    // Where the picture lies in the window, with the window settings of the run.
    PictureRect picture_in(const WindowPlace& place) const {
        return picture_rect(place.w, place.h, aspect_, scale_);
    }

    VirtualDisplay display_;
    bool aspect_ = true;
    int32_t scale_ = 0;
    fs::path root_;
    fs::path trace_;
    fs::path installer_errors_;
    pid_t installer_ = -1;
    pid_t weston_ = -1;
    std::string window_missing_;
};

constexpr int16_t FRENCH_FLAG_PX = 40;  // a pixel inside the French flag's box
constexpr int16_t FRENCH_FLAG_PY = 166;

std::string headless_script() {
    const std::string mouse = "mouse " + std::to_string(2 * FRENCH_FLAG_PX) + " " +
                              std::to_string(2 * FRENCH_FLAG_PY);
    return mouse +
           "\nwait 2\nsnap title.png\npress\nwait 1\nrelease\nuntil STATE_PATH_ENTRY\nwait 2\n"
           "snap path.png\n"
           "key BACKSPACE\nkey BACKSPACE\nkey BACKSPACE\nkey BACKSPACE\nkey BACKSPACE\nkey BACKSPACE\n"
           "key BACKSPACE\ntype c:\\kest\nkey ENTER\nuntil STATE_FINISHED\nwait 1\nsnap end.png\nkey ESC\n";
}

// What a file holds; empty when it is missing.
std::string file_text(const fs::path& path) {
    std::stringstream all;
    all << std::ifstream(path).rdbuf();
    return all.str();
}

// Every file under a directory, by its path inside it, with its bytes.
std::map<std::string, std::string> tree_of(const fs::path& dir) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        const std::string name = fs::relative(entry.path(), dir).string();
        if (entry.is_directory()) {
            files[name + "/"] = "";
            continue;
        }
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        files[name] = bytes.str();
    }
    return files;
}

TEST_F(SdlWindow, FrenchInstallationWithRealMouseAndKeys) {
    // The same installation on the headless host, with the pointer where the
    // mouse will be: the screens to compare with and the files to expect.
    const fs::path reference_world = make_world("headless");
    ASSERT_EQ(run_headless(reference_world, headless_script()), 0) << trace_text();
    Picture title, path, end;
    ASSERT_TRUE(read_png((reference_world / "disk" / "title.png").string(), &title));
    ASSERT_TRUE(read_png((reference_world / "disk" / "path.png").string(), &path));
    ASSERT_TRUE(read_png((reference_world / "disk" / "end.png").string(), &end));

    // The window: opened at the largest whole scale within 90 % of 1280 x 1024.
    const fs::path world = make_world("window");
    start_installer(world);
    const std::string id = find_window();
    ASSERT_FALSE(id.empty()) << window_missing_;
    const WindowPlace place = wait_window_size(id, 960, 720);
    ASSERT_EQ(place.w, 960);
    ASSERT_EQ(place.h, 720);
    ASSERT_NE(wait_trace("state STATE_CHOOSE_LANGUAGE"), Clock::time_point{});

    // The pointer onto the French flag: the flag is framed, the pointer drawn there.
    move_mouse_to_pixel(id, place, FRENCH_FLAG_PX, FRENCH_FLAG_PY);
    EXPECT_EQ(picture_mismatches("title", place, title), 0u);

    // A click as a hand makes it: the button stays down until the installer
    // has taken it.
    display_.xdotool({"mousedown", "1"});
    ASSERT_NE(wait_trace("next STATE_PATH_ENTRY"), Clock::time_point{}) << trace_text();
    display_.xdotool({"mouseup", "1"});
    EXPECT_EQ(picture_mismatches("path", place, path), 0u) << "the French path screen";

    // Type the path anew, in lower case, and install.
    for (int i = 0; i < 7; ++i) display_.xdotool({"key", "BackSpace"});
    display_.xdotool({"type", "c:\\kest"});
    ASSERT_NE(press_until("Return", "next STATE_FINISHED"), Clock::time_point{}) << trace_text();
    EXPECT_EQ(picture_mismatches("end", place, end), 0u) << "the French end screen";

    display_.xdotool({"key", "Escape"});
    ASSERT_EQ(finish_installer(), 0);
    EXPECT_NE(trace_text().find("end complete 1"), std::string::npos);
    EXPECT_TRUE(tree_of(world / "c") == tree_of(reference_world / "c"))
        << "the window run installed other files than the headless run";
}

// The same installation as a native Wayland window, on a compositor whose
// output has twice the density (weston's output scale 2, shown in its window
// on the X display): the picture takes the whole scale of the real pixels
// (3, filling 960 x 720), not of the desktop's units (1, with borders).
TEST_F(SdlWindow, FrenchInstallationOnNativeWaylandAtTwiceTheDensity) {
    const fs::path reference_world = make_world("headless");
    ASSERT_EQ(run_headless(reference_world, headless_script()), 0) << trace_text();
    Picture title, path, end;
    ASSERT_TRUE(read_png((reference_world / "disk" / "title.png").string(), &title));
    ASSERT_TRUE(read_png((reference_world / "disk" / "path.png").string(), &path));
    ASSERT_TRUE(read_png((reference_world / "disk" / "end.png").string(), &end));

    // The kiosk shell gives the installer's window the whole output.
    std::string why;
    const Strings wayland = start_weston({"--backend=x11-backend.so", "--shell=kiosk-shell.so", "--width=480",
                                          "--height=360", "--scale=2"},
                                         &why);
    ASSERT_FALSE(wayland.empty()) << why;
    const std::string output = find_window({"--class", "weston"});
    ASSERT_FALSE(output.empty()) << window_missing_;
    const WindowPlace place = window_place(output);
    ASSERT_EQ(place.w, 960);
    ASSERT_EQ(place.h, 720);

    // DISPLAY names the X display too: the installer picks Wayland itself.
    const fs::path world = make_world("window");
    start_installer(world, wayland);
    ASSERT_NE(wait_trace("state STATE_CHOOSE_LANGUAGE"), Clock::time_point{}) << trace_text();
    // weston hears the keys that reach its window.
    display_.xdotool({"windowfocus", output});

    move_mouse_to_pixel(output, place, FRENCH_FLAG_PX, FRENCH_FLAG_PY);
    EXPECT_EQ(picture_mismatches("title", place, title), 0u) << "the title at scale 3 of the real pixels";
    display_.xdotool({"mousedown", "1"});
    ASSERT_NE(wait_trace("next STATE_PATH_ENTRY"), Clock::time_point{}) << trace_text();
    display_.xdotool({"mouseup", "1"});
    EXPECT_EQ(picture_mismatches("path", place, path), 0u) << "the French path screen";

    for (int i = 0; i < 7; ++i) display_.xdotool({"key", "BackSpace"});
    display_.xdotool({"type", "c:\\kest"});
    ASSERT_NE(press_until("Return", "next STATE_FINISHED"), Clock::time_point{}) << trace_text();
    EXPECT_EQ(picture_mismatches("end", place, end), 0u) << "the French end screen";
    EXPECT_EQ(display_.xdotool({"search", "--class", WINDOW_CLASS}), "") << "a window on X11, not on Wayland";

    display_.xdotool({"key", "Escape"});
    ASSERT_EQ(finish_installer(), 0);
    EXPECT_NE(trace_text().find("end complete 1"), std::string::npos);
    EXPECT_TRUE(tree_of(world / "c") == tree_of(reference_world / "c"))
        << "the Wayland run installed other files than the headless run";
}

// weston's headless backend offers no seat, on which SDL's Wayland driver
// would crash: the installer asks first, and takes X11 where there is one,
// or says there is no display to open a window on.
TEST_F(SdlWindow, AWaylandDisplayWithoutASeatGivesWayToX11) {
    std::string why;
    const Strings wayland = start_weston({"--backend=headless-backend.so"}, &why);
    ASSERT_FALSE(wayland.empty()) << why;
    const std::string fallback =
        "kest-install: the Wayland display offers no wl_seat: the window opens on X11 (DISPLAY) instead\n";

    const fs::path world = make_world("window");
    const fs::path err = root_ / "err";
    const int err_fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    Strings settings = wayland;
    settings.insert(settings.end(), {"KEST_HOST=sdl", "KEST_DRIVE_C=" + (world / "c").string(),
                                     "KEST_TRACE=" + (world / "trace.txt").string(), no_leak_check()});
    trace_ = world / "trace.txt";
    installer_ = spawn({KEST_INSTALL_BIN}, display_.env(settings), (world / "disk").string(), -1, -1, err_fd);
    close(err_fd);
    const std::string id = find_window();
    ASSERT_FALSE(id.empty()) << window_missing_ << std::ifstream(err).rdbuf();
    ASSERT_NE(wait_trace("state STATE_CHOOSE_LANGUAGE"), Clock::time_point{});
    ASSERT_TRUE(close_window(id));
    EXPECT_EQ(finish_installer(), 0);
    std::stringstream said;
    said << std::ifstream(err).rdbuf();
    EXPECT_EQ(said.str(), fallback);

    // Without an X display the window is refused, in one line.
    Strings alone = wayland;
    alone.insert(alone.end(), {"KEST_HOST=sdl", "KEST_DRIVE_C=" + (world / "c").string(), no_leak_check()});
    int status = 0;
    const std::string refused = run_output({KEST_INSTALL_BIN}, child_env(alone), &status,
                                           (world / "disk").string(), true);
    EXPECT_EQ(status, 2) << refused;
    EXPECT_EQ(
        refused,
        "kest-install: KEST_HOST=sdl: no display to open a window on (the Wayland display offers no wl_seat)\n");
}

// The CPU time the installer's process has used, in clock ticks.
long cpu_ticks_of(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string all((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    std::istringstream fields(all.substr(all.rfind(')') + 2));
    std::string field;
    for (int i = 3; i < 14; ++i) fields >> field;  // the fields before utime, the 14th
    long utime = 0;
    long stime = 0;
    fields >> utime >> stime;
    return utime + stime;
}

double median_of(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 != 0 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Not a test but the benchmark of the window (make bench runs it): an
// installation in the window beside the same on the headless host, the
// medians of a few runs of each, and what the end screen costs while it
// waits for Esc. What it catches is a window that holds the installer up
// frame after frame, or one that keeps a core busy doing nothing.
TEST_F(SdlWindow, DISABLED_BenchInstallationBesideHeadlessAndIdleCost) {
    constexpr int RUNS = 5;
    const std::string keys =
        "key ENTER\nuntil STATE_PATH_ENTRY\nwait 1\nkey ENTER\nuntil STATE_FINISHED\nkey ESC\n";
    std::vector<double> headless_ms, window_ms;
    double idle_cpu_percent = 0;
    for (int run = 0; run < RUNS; ++run) {
        const fs::path reference_world = make_world("headless" + std::to_string(run));
        const fs::path script = reference_world / "script.txt";
        std::ofstream(script) << keys;
        trace_ = reference_world / "trace.txt";
        installer_ = spawn({KEST_INSTALL_BIN},
                           child_env({"KEST_HOST=headless", "KEST_DRIVE_C=" + (reference_world / "c").string(),
                                      "KEST_SCRIPT=" + script.string(), "KEST_TRACE=" + trace_.string()}),
                           (reference_world / "disk").string());
        // Timed the same way as the window's run below.
        const auto headless_checked = wait_trace("next STATE_CHECK_ORIGINAL");
        const auto headless_finished = wait_trace("next STATE_FINISHED");
        ASSERT_EQ(finish_installer(), 0) << trace_text();
        ASSERT_NE(headless_finished, Clock::time_point{});
        headless_ms.push_back(
            std::chrono::duration<double, std::milli>(headless_finished - headless_checked).count());

        const fs::path world = make_world("window" + std::to_string(run));
        start_installer(world);
        const std::string id = find_window();
        ASSERT_FALSE(id.empty()) << window_missing_;
        ASSERT_NE(wait_trace("state STATE_CHOOSE_LANGUAGE"), Clock::time_point{});
        ASSERT_NE(press_until("Return", "next STATE_PATH_ENTRY"), Clock::time_point{});
        const auto checked = press_until("Return", "next STATE_CHECK_ORIGINAL");
        const auto finished = wait_trace("next STATE_FINISHED");
        ASSERT_NE(finished, Clock::time_point{}) << trace_text();
        window_ms.push_back(std::chrono::duration<double, std::milli>(finished - checked).count());
        if (run == 0) {
            const long ticks = sysconf(_SC_CLK_TCK);
            const long before = cpu_ticks_of(installer_);
            std::this_thread::sleep_for(std::chrono::seconds(10));
            idle_cpu_percent = 100.0 * static_cast<double>(cpu_ticks_of(installer_) - before) /
                               static_cast<double>(ticks) / 10.0;
        }
        display_.xdotool({"key", "Escape"});
        ASSERT_EQ(finish_installer(), 0);
    }
    const double window = median_of(window_ms), headless = median_of(headless_ms);
    std::printf(
        "installation, median of %d: window %.1f ms, headless %.1f ms, ratio %.2f; "
        "idle end screen: %.2f %% of a core over 10 s\n",
        RUNS, window, headless, window / headless, idle_cpu_percent);
#if !defined(__SANITIZE_ADDRESS__)
    // A sanitized build's figures say nothing of the program's own cost.
    EXPECT_LT(idle_cpu_percent, 1.0);
#endif
    // The disk makes both figures vary by a tenth from run to run.
    EXPECT_LT(window, headless * 1.5 + 100.0);
}

// Lines for the installer's test pad (see host/window/test_pad.h), one a poll.
void play_pad(const fs::path& file, const Strings& lines) {
    std::ofstream out(file, std::ios::app);
    for (const std::string& line : lines) out << line << "\n";
}

// A French installation by the pad alone, plugged in while the installer
// runs and plugged in again half-way: the stick takes the pointer to a
// corner, the D-pad frames the French flag, A confirms it and the path, B
// leaves the end screen.
TEST_F(SdlWindow, FrenchInstallationByTheGamePadAlone) {
    const fs::path reference_world = make_world("headless");
    ASSERT_EQ(run_headless(reference_world,
                           "mouse 0 398\nwait 2\nsnap corner.png\nkey F\nkey ENTER\n"
                           "until STATE_PATH_ENTRY\nwait 1\nkey ENTER\nuntil STATE_FINISHED\n"
                           "key ESC\n"),
              0)
        << trace_text();
    Picture corner;
    ASSERT_TRUE(read_png((reference_world / "disk" / "corner.png").string(), &corner));

    const fs::path world = make_world("window");
    const fs::path pad = world / "pad.txt";
    std::ofstream(pad).close();
    start_installer(world, {"KEST_TEST_PAD=" + pad.string()});
    const std::string id = find_window();
    ASSERT_FALSE(id.empty()) << window_missing_;
    const WindowPlace place = wait_window_size(id, 960, 720);
    ASSERT_NE(wait_trace("state STATE_CHOOSE_LANGUAGE"), Clock::time_point{});
    // A pad speaks to the window that has the keyboard's focus.
    display_.xdotool({"windowfocus", id});

    play_pad(pad, {"attach", "axis leftx -32768", "axis lefty 32767"});
    EXPECT_EQ(picture_mismatches("corner", place, corner), 0u) << "the pointer pushed into the corner";
    play_pad(pad, {"axis leftx 0", "axis lefty 0", "button dpright 1", "button dpright 0", "detach", "attach",
                   "button a 1", "button a 0"});
    ASSERT_NE(wait_trace("next STATE_PATH_ENTRY"), Clock::time_point{}) << trace_text();
    ASSERT_NE(act_until(
                  [&] {
                      play_pad(pad, {"button a 1", "button a 0"});
                  },
                  "next STATE_FINISHED"),
              Clock::time_point{})
        << trace_text();
    play_pad(pad, {"button b 1", "button b 0"});
    ASSERT_EQ(finish_installer(), 0);
    const std::string trace = trace_text();
    EXPECT_NE(trace.find("state STATE_CHOOSE_LANGUAGE next STATE_CHOOSE_LANGUAGE entry 0 count 0 key 33\n"),
              std::string::npos)
        << "the D-pad's F";
    EXPECT_NE(trace.find("end complete 1"), std::string::npos) << trace;
    EXPECT_TRUE(tree_of(world / "c") == tree_of(reference_world / "c"))
        << "the pad's run installed other files than the French headless run";
}

struct HostChoiceCase {
    Strings settings;
    int status;
    const char* refusal;  // the start of the one line on stderr, or nullptr
};

// No virtual display needed: a display that does not answer shows which host was chosen.
TEST(SdlHostChoice, WindowSettingsAreCheckedAndTheHostIsChosen) {
    const fs::path empty = fs::temp_directory_path() / ("kest_sdl_choice_" + std::to_string(getpid()));
    fs::create_directories(empty);
    std::ofstream(empty / "script.txt") << "key ESC\n";
    const std::string script = "KEST_SCRIPT=" + (empty / "script.txt").string();
    const std::string dead_display = "DISPLAY=:65000";
    const HostChoiceCase cases[] = {
        {{"KEST_HOST=sdl", dead_display, "KEST_SCALE=0"}, 2, "KEST_SCALE=0:"},
        {{"KEST_HOST=sdl", dead_display, "KEST_SCALE=3x"}, 2, "KEST_SCALE=3x:"},
        {{"KEST_HOST=sdl", dead_display, "KEST_ASPECT=yes"}, 2, "KEST_ASPECT=yes:"},
        {{"KEST_HOST=sdl", dead_display, "KEST_FULLSCREEN=2"}, 2, "KEST_FULLSCREEN=2:"},
        {{dead_display, "KEST_SCALE=0"}, 2, "KEST_SCALE=0:"},  // the window by default
        {{"KEST_HOST=sdl", dead_display}, 2, "KEST_HOST=sdl:"},
        {{"KEST_HOST=sdl"}, 2, "KEST_HOST=sdl:"},
        // Where the window is only the default, a display that does not answer,
        // a script or no display at all leave the headless host: the start goes
        // on to the missing data files, and says how to name the data disk.
        {{dead_display}, 255, nullptr},
        {{"WAYLAND_DISPLAY=kest-none", "XDG_RUNTIME_DIR=" + empty.string()}, 255, nullptr},
        {{dead_display, script}, 255, nullptr},
        {{dead_display, "KEST_HOST=headless"}, 255, nullptr},
        {{}, 255, nullptr},
    };
    for (const HostChoiceCase& c : cases) {
        int status = 0;
        Strings settings = c.settings;
        settings.push_back(no_leak_check());
        settings.push_back("KEST_MEDIA_ROOTS=" + (empty / "media").string());
        const std::string errors = run_output({KEST_INSTALL_BIN}, child_env(settings), &status, empty.string(),
                                              true);
        std::string which;
        for (const std::string& s : c.settings) which += s + " ";
        EXPECT_EQ(status, c.status) << which << errors;
        if (c.refusal == nullptr) {
            EXPECT_EQ(errors, "kest-install: no data disk in " + empty.string() +
                                  " (it holds neither data/ nor datadisk/), nor under " +
                                  (empty / "media").string() +
                                  ": start the installer in the directory that holds data/ and datadisk/, "
                                  "or give its directory as the argument or set KEST_DISK=/path/to/disk\n")
                << which;
            continue;
        }
        EXPECT_EQ(errors.rfind(std::string("kest-install: ") + c.refusal, 0), 0u) << which << errors;
        EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << which << errors;
    }
    fs::remove_all(empty);
}

// ---- how a run ends ------------------------------------------------------------

// Every host's statuses in one table, through the real program: a signal
// gives 128 + its number and a closed window during an installation 1, each
// after one line saying how far the installation came; otherwise the window
// and headless hosts keep DOS's 0 and the batch host its 0 or 1. The trace
// is a pipe, so each act falls at the step the row names, however fast the
// run: the installer waits on the pipe while the test acts.
TEST_F(SdlWindow, EveryHostEndsWithTheStatusOfItsEnding) {
    const std::string disk_prompt = "read:*GAME39.DAT:ENOMEDIUM";  // drive not ready: the prompt waits
    const std::string script_to_prompt =
        "key ENTER\nuntil STATE_PATH_ENTRY\nwait 1\nkey ENTER\nuntil STATE_WAIT_RETRY\nwait 999999999\n";
    // A key for the window once it is shown, as a person would press it.
    auto keys = [this](const char* key) {
        return [this, key](pid_t) {
            EXPECT_FALSE(find_window().empty());
            display_.xdotool({"key", key});
        };
    };
    auto signal_with = [](int number) { return [number](pid_t pid) { kill(pid, number); }; };
    auto close = [this](pid_t) { EXPECT_TRUE(close_window(find_window())); };
    const std::vector<EndingStep> to_window_prompt = {{"state STATE_CHOOSE_LANGUAGE", keys("Return"), true},
                                                      {"next STATE_PATH_ENTRY", keys("Return"), true}};
    auto then = [](std::vector<EndingStep> steps, EndingStep last) {
        steps.push_back(std::move(last));
        return steps;
    };
    const std::string in_place =
        " entries are in place; run kest-install again to finish the installation, or "
        "kest-restore to undo it\n";
    const struct {
        const char* name;
        Strings settings;
        std::vector<EndingStep> steps;
        int status;
        std::string line_start;  // of the last stderr line; empty: no line on an early end
        EndBox box;              // what the box at the end holds, for no terminal is attached
    } cases[] = {
        {"batch complete", {"KEST_HOST=batch"}, {}, 0, "", NO_BOX},
        {"batch failed", {"KEST_HOST=batch", "KEST_FAULTS=open:*GAME39.DAT:EACCES"}, {}, 1, "", NO_BOX},
        {"batch SIGINT",
         {"KEST_HOST=batch"},
         {{" count 30 ", signal_with(SIGINT)}},
         130,
         "kest-install: interrupted by SIGINT: 3",
         NO_BOX},
        {"batch SIGTERM",
         {"KEST_HOST=batch"},
         {{" count 30 ", signal_with(SIGTERM)}},
         143,
         "kest-install: interrupted by SIGTERM: 3",
         NO_BOX},
        {"batch SIGHUP",
         {"KEST_HOST=batch"},
         {{" count 30 ", signal_with(SIGHUP)}},
         129,
         "kest-install: interrupted by SIGHUP: 3",
         NO_BOX},
        {"headless SIGINT at the disk prompt",
         {"KEST_HOST=headless", "KEST_FAULTS=" + disk_prompt, "KEST_SCRIPT=" + script_to_prompt},
         {{"next STATE_WAIT_RETRY", signal_with(SIGINT)}},
         130,
         "kest-install: interrupted by SIGINT: 14 of 69" + in_place,
         NO_BOX},
        {"window closed on the title screen",
         {"KEST_HOST=sdl"},
         {{"state STATE_CHOOSE_LANGUAGE", close}},
         0,
         "",
         NO_BOX},
        {"window closed at the disk prompt",
         {"KEST_HOST=sdl", "KEST_FAULTS=" + disk_prompt},
         then(to_window_prompt, {"next STATE_WAIT_RETRY", close}),
         1,
         "kest-install: the window was closed during the installation: 14 of 69" + in_place,
         CAUSE_AND_SUMMARY},
        {"window SIGTERM at the disk prompt",
         {"KEST_HOST=sdl", "KEST_FAULTS=" + disk_prompt},
         then(to_window_prompt, {"next STATE_WAIT_RETRY", signal_with(SIGTERM)}),
         143,
         "kest-install: interrupted by SIGTERM: 14 of 69" + in_place,
         CAUSE_AND_SUMMARY},
        {"window closed on the end screen",
         {"KEST_HOST=sdl"},
         then(to_window_prompt, {"next STATE_FINISHED", close}),
         0,
         "",
         SUMMARY},
    };
    for (const auto& c : cases) {
        const fs::path world = make_world(std::string(c.name).replace(std::string(c.name).find(' '), 1, "_"));
        Strings settings = {"KEST_DRIVE_C=" + (world / "c").string(),
                            "KEST_TEST_MESSAGE_BOX=" + (world / "box.txt").string(), no_leak_check()};
        for (const std::string& setting : c.settings) {
            if (setting.rfind("KEST_SCRIPT=", 0) != 0) {
                settings.push_back(setting);
                continue;
            }
            std::ofstream(world / "script.txt") << setting.substr(std::strlen("KEST_SCRIPT="));
            settings.push_back("KEST_SCRIPT=" + (world / "script.txt").string());
        }
        const Ending e = run_to_ending(world, settings, c.steps);
        EXPECT_EQ(e.status, c.status) << c.name << "\n" << e.err;
        const size_t last = e.err.rfind('\n', e.err.size() >= 2 ? e.err.size() - 2 : 0);
        const std::string last_line = e.err.substr(last == std::string::npos ? 0 : last + 1);
        if (c.line_start.empty()) {
            EXPECT_EQ(e.err.find("interrupted"), std::string::npos) << c.name << "\n" << e.err;
            EXPECT_EQ(e.err.find("closed"), std::string::npos) << c.name << "\n" << e.err;
        } else {
            EXPECT_EQ(last_line.rfind(c.line_start, 0), 0u) << c.name << "\n" << e.err;
            EXPECT_NE(last_line.find(in_place), std::string::npos) << c.name << "\n" << e.err;
        }
        // The box holds what stderr got of the host's own lines: at the disk
        // prompt, the failed file and its cause, then the ending; after them
        // the summary with both ways back. A clean end shows the summary alone.
        const std::string host_dir = (world / "c" / "KEST").string();
        const std::string ways_back = "to remove the data disk: kest-restore --remove-added 'C:\\KEST'\n";
        switch (c.box) {
        case NO_BOX: EXPECT_EQ(e.box, "") << c.name; break;
        case CAUSE_AND_SUMMARY:
            EXPECT_TRUE(e.box.starts_with("kest-install: " +
                                          (world / "c" / "KEST" / "DATA" / "GAME39.DAT").string() +
                                          ": No medium found\n"))
                << c.name << "\n"
                << e.box;
            EXPECT_NE(e.box.find("\n" + last_line +
                                 "\ninstallation not completed: 14 of 69 entries installed in "
                                 "C:\\KEST (" +
                                 host_dir + ")\n"),
                      std::string::npos)
                << c.name << "\n"
                << e.box;
            EXPECT_TRUE(e.box.ends_with(ways_back + "--\n")) << c.name << "\n" << e.box;
            break;
        case SUMMARY:
            EXPECT_EQ(e.box, "installation complete: 69 of 69 entries installed in C:\\KEST (" + host_dir +
                                 ")\n8 originals saved in C:\\KEST\\BACK_KES\n"
                                 "restore script C:\\KEST\\restkes.bat; to put the originals back: "
                                 "kest-restore 'C:\\KEST'\n" +
                                 ways_back + "[OK]\n> OK\n--\n")
                << c.name;
            break;
        }
    }
}

// Another run holds the game's folder. A window run started from a menu (no
// terminal) is refused once its path is chosen: the line goes to stderr and
// into the box, and nothing in the folder changes.
TEST_F(SdlWindow, ARunRefusedByAnotherInTheFolderSaysSoInABox) {
    const fs::path world = make_world("held");
    const fs::path game = world / "c" / "KEST";
    std::map<std::string, std::string> before;
    for (const auto& e : fs::recursive_directory_iterator(game)) before[e.path().string()] = "";
    const int held = open(game.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0);
    auto keys = [this](const char* key) {
        return [this, key](pid_t) {
            EXPECT_FALSE(find_window().empty());
            display_.xdotool({"key", key});
        };
    };
    const Ending e = run_to_ending(world,
                                   {"KEST_HOST=sdl", "KEST_DRIVE_C=" + (world / "c").string(),
                                    "KEST_TEST_MESSAGE_BOX=" + (world / "box.txt").string(), no_leak_check()},
                                   {{"state STATE_CHOOSE_LANGUAGE", keys("Return"), true},
                                    {"next STATE_PATH_ENTRY", keys("Return"), true}});
    close(held);
    EXPECT_EQ(e.status, 2) << e.err;
    const std::string line = "kest-install: another installation or restore is running in " +
                             fs::canonical(game).string() + " (process " + std::to_string(getpid()) +
                             "); try again once it has finished";
    EXPECT_NE(e.err.find(line + "\n"), std::string::npos) << e.err;
    EXPECT_EQ(e.box, line + "\n--\n");
    std::map<std::string, std::string> after;
    for (const auto& f : fs::recursive_directory_iterator(game)) after[f.path().string()] = "";
    EXPECT_EQ(before, after);
}

TEST_F(SdlWindow, ResizedWindowKeepsTheShapeAndClosingItEndsLikeEsc) {
    Picture title;
    ASSERT_NO_FATAL_FAILURE(headless_title(&title));

    std::string id;
    ASSERT_NO_FATAL_FAILURE(open_window_on_title(&id));

    // Wider and taller windows: the 4:3 picture is centred between black borders.
    display_.xdotool({"windowmove", id, "0", "0"});
    for (const auto& [w, h] : {std::pair{1200, 720}, std::pair{960, 1000}, std::pair{333, 777}}) {
        display_.xdotool({"windowsize", id, std::to_string(w), std::to_string(h)});
        const WindowPlace place = wait_window_size(id, w, h);
        ASSERT_EQ(place.w, w);
        ASSERT_EQ(place.h, h);
        move_mouse_to_pixel(id, place, 160, 100);
        EXPECT_EQ(picture_mismatches("title", place, title), 0u) << w << "x" << h;
        EXPECT_TRUE(borders_black(screenshot("borders"), place)) << w << "x" << h;
    }

    // One keystroke a press, one a repeat while a key is held, none for Shift
    // alone; each is taken by one poll of the title screen, which the trace shows.
    display_.xdotool({"key", "e"});
    display_.xdotool({"key", "Shift_L"});
    display_.xdotool({"keydown", "f"});
    // Held until the display's repeats have brought it twice more.
    ASSERT_NE(wait_trace_count(" key 33\n", 3), Clock::time_point{}) << trace_text();
    display_.xdotool({"keyup", "f"});
    // Alt+Enter is the window's own key: Enter never reaches the title screen.
    display_.xdotool({"key", "alt+Return"});
    display_.xdotool({"key", "alt+Return"});
    // A key the title screen passes over, after them: once a poll has taken
    // it, every key before it has come through.
    display_.xdotool({"key", "x"});
    ASSERT_NE(wait_trace(" key 45\n"), Clock::time_point{}) << trace_text();

    ASSERT_TRUE(close_window(id));
    EXPECT_EQ(finish_installer(), 0);
    const std::string trace = trace_text();
    auto polls_of = [&](int scan) {
        const std::string key = " key " + std::to_string(scan) + "\n";
        size_t count = 0;
        for (size_t at = trace.find(key); at != std::string::npos; at = trace.find(key, at + 1)) ++count;
        return count;
    };
    EXPECT_EQ(polls_of(0x12), 1u) << "E tapped once";
    EXPECT_GE(polls_of(0x21), 3u) << "F held repeats";
    EXPECT_EQ(polls_of(0x2A), 0u) << "Shift alone";
    EXPECT_EQ(polls_of(0x1C), 0u) << "Alt+Enter";
    EXPECT_EQ(trace.find("next STATE_PATH_ENTRY"), std::string::npos) << trace;
    EXPECT_NE(trace.find("end complete 0"), std::string::npos) << trace;
}

struct WindowSettingsCase {
    Strings settings;
    bool aspect;
    int32_t scale;
    int32_t w, h;  // the window it opens
};

// A tap on a touchpad: press and release with no time between. The
// installer, which looks at the button once a step, must still see it held.
TEST_F(SdlWindow, AClickShorterThanAStepIsSeen) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        start_installer(make_world("tap" + std::to_string(attempt)));
        const std::string id = find_window();
        ASSERT_FALSE(id.empty()) << window_missing_;
        ASSERT_NE(wait_trace("state STATE_CHOOSE_LANGUAGE"), Clock::time_point{});
        move_mouse_to_pixel(id, window_place(id), FRENCH_FLAG_PX, FRENCH_FLAG_PY);
        // Over the flag the screen settles and the installer sleeps between refreshes.
        wait_asleep();
        display_.xdotool({"mousedown", "1", "mouseup", "1"});
        // A key after the tap: the step that takes it, or an earlier one,
        // has seen the button (the path field takes keys without a step).
        display_.xdotool({"key", "x"});
        const std::string seen = "next STATE_PATH_ENTRY", passed = " key 45\n";
        for (Stillness still; trace_text().find(seen) == std::string::npos &&
                              trace_text().find(passed) == std::string::npos && !has_ended(installer_) &&
                              !still.hopeless(trace_text().size());)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        EXPECT_NE(trace_text().find(seen), std::string::npos) << "attempt " << attempt << "\n" << trace_text();
        EXPECT_TRUE(close_window(id));
        EXPECT_EQ(finish_installer(), 0);
    }
}

// Started as the desktop entry starts it: in the home directory, without a
// terminal, the data disk on a mounted medium and drive C: in the user's
// DOSBox configuration; the window's title says what was found. Without that
// mount and without a folder chooser on the PATH, a box says how to give
// drive C: and that a host path may be typed, and the screens open after it.
TEST_F(SdlWindow, StartedFromADesktopMenuTheInstallerFindsItsWay) {
    for (const bool dosbox_mounts_c : {true, false}) {
        const fs::path base = root_ / (dosbox_mounts_c ? "with_c" : "without_c");
        const fs::path world = make_world((dosbox_mounts_c ? "with_c" : "without_c") + std::string("/world"));
        const fs::path home = base / "home", media = base / "media";
        fs::create_directories(media / "me");
        fs::rename(world / "disk", media / "me" / "KEST DATA DISK");
        fs::create_directories(home / ".config" / "dosbox");
        fs::rename(world / "c", home / "dosgames");
        std::ofstream(home / ".config" / "dosbox" / "dosbox-staging.conf")
            << "[autoexec]\n"
            << (dosbox_mounts_c ? "mount c \"~/dosgames\"\n" : "");
        start_from_menu(base, home, media, {"PATH=" + (base / "no-chooser").string()});
        const std::string id = find_window();
        ASSERT_FALSE(id.empty()) << window_missing_ << file_text(base / "err");
        ASSERT_NE(wait_trace("state STATE_CHOOSE_LANGUAGE"), Clock::time_point{});
        const std::string disk = "disk " + (media / "me" / "KEST DATA DISK").string();
        EXPECT_EQ(window_title(id), std::string(WINDOW_TITLE) + " \u2014 " + disk +
                                        (dosbox_mounts_c ? ", C: ~/dosgames" : ", no drive C:"));
        EXPECT_TRUE(close_window(id));
        EXPECT_EQ(finish_installer(), 0);
        const std::string found = "kest-install: data disk found in " +
                                  (media / "me" / "KEST DATA DISK").string() +
                                  " (to choose another, give its directory as the argument or set "
                                  "KEST_DISK=/path/to/disk)\n";
        const std::string no_c =
            "kest-install: there is no drive C: set KEST_DRIVE_C to the directory that "
            "stands for it, or mount C in your DOSBox configuration";
        if (dosbox_mounts_c) {
            EXPECT_EQ(file_text(base / "err"),
                      found + "kest-install: drive C: is " + (home / "dosgames").string() + " (from " +
                          (home / ".config/dosbox/dosbox-staging.conf").string() + ", line 2)\n");
            EXPECT_EQ(file_text(base / "box.txt"), "");
        } else {
            EXPECT_EQ(file_text(base / "err"), found + no_c + "\n");
            EXPECT_EQ(file_text(base / "box.txt"),
                      no_c +
                          "\n\nOn the path screen, the game's folder may also be typed as a host path (such as "
                          "/home/me/dos/KEST).\n--\n");
        }
    }
}

// Two data disks mounted, started from the menu: a box lists them with a
// button each and a Cancel. The one picked is installed from (the other
// lacks a file the installation needs, so a run from it cannot complete),
// the title names it, and the end box gives the summary with both ways
// back. Cancel ends the program before its screens, with nothing written.
TEST_F(SdlWindow, TwoMountedDataDisksGiveABoxAndTheOnePickedIsInstalled) {
    for (const std::string answer : {"2. DISK_TWO", "Cancel"}) {
        const fs::path base = root_ / (answer == "Cancel" ? "cancel" : "picked");
        const fs::path home = base / "home", media = base / "media";
        const fs::path one = make_world(base.filename().string() + "/one");
        const fs::path two = make_world(base.filename().string() + "/two");
        fs::create_directories(media / "me");
        fs::rename(one / "disk", media / "me" / "DISK_ONE");
        fs::rename(two / "disk", media / "me" / "DISK_TWO");
        const fs::path lacking = media / "me" / "DISK_ONE" / "datadisk";
        fs::remove(fs::directory_iterator(lacking)->path());
        fs::create_directories(home / ".config" / "dosbox");
        std::ofstream(home / ".config" / "dosbox" / "dosbox-staging.conf")
            << "[autoexec]\nmount c \"" << (two / "c").string() << "\"\n";
        const std::map<std::string, std::string> before = tree_of(two / "c");
        start_from_menu(base, home, media, {"KEST_TEST_MESSAGE_BOX_ANSWERS=" + answer});
        const std::string listed = "2 data disks were found. Which one is to be installed?\n\n1. " +
                                   (media / "me" / "DISK_ONE").string() + "\n2. " +
                                   (media / "me" / "DISK_TWO").string() +
                                   "\n[1. DISK_ONE]\n[2. DISK_TWO]\n[Cancel]\n> " + answer + "\n--\n";
        if (answer == "Cancel") {
            EXPECT_EQ(finish_installer(), 0);
            EXPECT_EQ(file_text(base / "err"), "kest-install: no data disk chosen\n");
            EXPECT_EQ(file_text(base / "box.txt"), listed);
            EXPECT_TRUE(tree_of(two / "c") == before) << "a cancelled run wrote in the game";
            continue;
        }
        const std::string id = find_window();
        ASSERT_FALSE(id.empty()) << window_missing_ << file_text(base / "err");
        ASSERT_NE(wait_trace("state STATE_CHOOSE_LANGUAGE"), Clock::time_point{});
        ASSERT_EQ(window_title(id), std::string(WINDOW_TITLE) + " \u2014 disk " +
                                        (media / "me" / "DISK_TWO").string() + ", C: " + (two / "c").string());
        ASSERT_NE(press_until("Return", "next STATE_PATH_ENTRY"), Clock::time_point{}) << trace_text();
        ASSERT_NE(press_until("Return", "next STATE_FINISHED"), Clock::time_point{}) << trace_text();
        display_.xdotool({"key", "Escape"});
        EXPECT_EQ(finish_installer(), 0);
        EXPECT_NE(trace_text().find("end complete 1"), std::string::npos) << file_text(base / "err");
        EXPECT_TRUE(file_text(base / "err")
                        .starts_with("kest-install: data disk chosen: " + (media / "me" / "DISK_TWO").string() +
                                     "\n"))
            << file_text(base / "err");
        const std::string host_dir = (two / "c" / "KEST").string();
        EXPECT_EQ(file_text(base / "box.txt"),
                  listed + "installation complete: 69 of 69 entries installed in C:\\KEST (" + host_dir +
                      ")\n8 originals saved in C:\\KEST\\BACK_KES\nrestore script C:\\KEST\\restkes.bat; to put "
                      "the originals back: kest-restore 'C:\\KEST'\nto remove the data disk: kest-restore "
                      "--remove-added 'C:\\KEST'\n[OK]\n> OK\n--\n");
    }
}

// The box itself, clicked as a hand clicks it: the second of the buttons in
// the row across the box (found in a screenshot: the one row of pixels that
// crosses three stretches of another colour than the box's, each as wide as a
// button) starts the installer on the second disk.
TEST_F(SdlWindow, ARealClickOnTheBoxPicksTheDataDisk) {
    const fs::path base = root_ / "click";
    const fs::path home = base / "home", media = base / "media";
    const fs::path one = make_world("click/one"), two = make_world("click/two");
    fs::create_directories(media / "me");
    fs::rename(one / "disk", media / "me" / "DISK_ONE");
    fs::rename(two / "disk", media / "me" / "DISK_TWO");
    fs::create_directories(home);
    start_from_menu(base, home, media, {"KEST_TEST_MESSAGE_BOX=", "KEST_DRIVE_C=" + (two / "c").string()});

    // The box: a shown window under the boxes' own title (the installer's
    // window adds what it found to it).
    std::string box;
    for (Stillness still; box.empty() && !has_ended(installer_) && !still.hopeless();) {
        const std::string ids = display_.xdotool({"search", "--onlyvisible", "--class", ""});
        std::istringstream lines(ids);
        for (std::string id; box.empty() && std::getline(lines, id);)
            if (window_title(id) == WINDOW_TITLE) box = id;
        if (box.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_FALSE(box.empty()) << "no box; the installer ended with " << finish_installer() << "\n"
                              << file_text(base / "err");
    const WindowPlace place = window_place(box);
    constexpr int32_t LEAST_BUTTON_WIDTH = 40;
    std::vector<std::pair<int32_t, int32_t>> buttons;  // the middle of each, on the row found
    // Until the box has drawn itself.
    Stillness box_drawn;
    box_drawn.looks_needed = 30;  // each look is a whole screenshot
    for (Picture shot; buttons.size() != 3 && !has_ended(installer_) &&
                       !box_drawn.hopeless(mark_of(std::string(shot.rgb.begin(), shot.rgb.end())));) {
        shot = screenshot("box");
        const uint32_t ground = shot.at(place.x + 2, place.y + 2);
        for (int32_t y = place.y + place.h - 1; y >= place.y && buttons.size() != 3; --y) {
            buttons.clear();
            for (int32_t x = place.x; x < place.x + place.w;) {
                int32_t end = x;
                while (end < place.x + place.w && shot.at(end, y) != ground) ++end;
                if (end - x >= LEAST_BUTTON_WIDTH) buttons.emplace_back((x + end) / 2, y);
                x = end + 1;
            }
        }
    }
    ASSERT_EQ(buttons.size(), 3u) << "no row of three buttons in the box " << place.w << "x" << place.h;
    display_.xdotool({"mousemove", std::to_string(buttons[1].first), std::to_string(buttons[1].second)});
    display_.xdotool({"click", "1"});

    const std::string id = find_window();
    ASSERT_FALSE(id.empty()) << window_missing_ << file_text(base / "err");
    ASSERT_NE(wait_trace("state STATE_CHOOSE_LANGUAGE"), Clock::time_point{});
    EXPECT_EQ(window_title(id), std::string(WINDOW_TITLE) + " \u2014 disk " +
                                    (media / "me" / "DISK_TWO").string() + ", C: " + (two / "c").string());
    EXPECT_TRUE(close_window(id));
    EXPECT_EQ(finish_installer(), 0);
    EXPECT_EQ(file_text(base / "err"),
              "kest-install: data disk chosen: " + (media / "me" / "DISK_TWO").string() + "\n");
}

// No drive C:, started from the menu: the box offers the desktop's folder
// chooser; zenity, answered as a person would (the path typed, Enter), maps
// drive C: for this run, the title names it, the installation goes into it,
// and the end box's ways back give kest-restore the drive C: that only this
// run knew; taken as given, the game is as it was before.
TEST_F(SdlWindow, WithoutDriveCAFolderChosenWithZenityIsInstalledInto) {
    int status = 0;
    run_output({"sh", "-c", "command -v zenity"}, child_env({}), &status);
    ASSERT_EQ(status, 0) << "no zenity: the project's set-up (make deps) installs it";
    const fs::path base = root_ / "chooser";
    const fs::path world = make_world("chooser/world");
    const fs::path home = base / "home", media = base / "media";
    fs::create_directories(media / "me");
    fs::rename(world / "disk", media / "me" / "KEST");
    fs::create_directories(home);
    fs::rename(world / "c", home / "dosgames");
    // A drive C: with more than the game on it: with two folders inside, the
    // chooser's completion cannot add the one folder there to the typed path.
    fs::create_directories(home / "dosgames" / "TOOLS");
    const std::map<std::string, std::string> before = tree_of(home / "dosgames");
    const std::string choose = "Choose the folder of drive C:";
    start_from_menu(base, home, media, {"KEST_TEST_MESSAGE_BOX_ANSWERS=" + choose});

    const std::string chooser = find_window({"--name", "^The folder that stands for drive C:$"});
    ASSERT_FALSE(chooser.empty()) << window_missing_ << file_text(base / "err");
    display_.xdotool({"windowfocus", "--sync", chooser});
    display_.xdotool({"key", "ctrl+l"});
    display_.xdotool({"type", (home / "dosgames").string() + "/"});
    // The path's completions may show after the typing and take the first
    // Return for themselves: while the chooser stays, Return again.
    for (int press = 1; press <= 3; ++press) {
        display_.xdotool({"key", "Return"});
        if (window_gone(chooser)) break;
        std::fprintf(stderr, "the chooser stays after Return %d\n", press);
    }

    const std::string id = find_window();
    ASSERT_FALSE(id.empty()) << window_missing_ << file_text(base / "err");
    ASSERT_NE(wait_trace("state STATE_CHOOSE_LANGUAGE"), Clock::time_point{});
    EXPECT_EQ(window_title(id),
              std::string(WINDOW_TITLE) + " \u2014 disk " + (media / "me" / "KEST").string() + ", C: ~/dosgames");
    ASSERT_NE(press_until("Return", "next STATE_PATH_ENTRY"), Clock::time_point{}) << trace_text();
    ASSERT_NE(press_until("Return", "next STATE_FINISHED"), Clock::time_point{}) << trace_text();
    display_.xdotool({"key", "Escape"});
    EXPECT_EQ(finish_installer(), 0);
    EXPECT_NE(trace_text().find("end complete 1"), std::string::npos) << file_text(base / "err");
    EXPECT_TRUE(fs::is_regular_file(home / "dosgames" / "KEST" / "restkes.bat"));

    const std::string err = file_text(base / "err");
    EXPECT_NE(err.find("\nkest-install: drive C: is " + (home / "dosgames").string() + " (the folder chosen)\n"),
              std::string::npos)
        << err;
    const std::string game = (home / "dosgames" / "KEST").string();
    const std::string box = file_text(base / "box.txt");
    EXPECT_TRUE(box.starts_with(
        "kest-install: there is no drive C: set KEST_DRIVE_C to the directory that stands for it, or mount C in "
        "your DOSBox configuration\n\nChoose the folder that stands for drive C: (the one that holds the game's "
        "folder, KEST), or go on and type the game's folder as a host path on the path screen (such as "
        "/home/me/dos/KEST).\n[" +
        choose + "]\n[Go on without]\n> " + choose + "\n--\n"))
        << box;
    // restkes.bat names C:, which only this run knew: the ways back say where it is.
    const std::string drive_c = "KEST_DRIVE_C='" + (home / "dosgames").string() + "' ";
    EXPECT_TRUE(box.ends_with("installation complete: 69 of 69 entries installed in C:\\KEST (" + game +
                              ")\n8 originals saved in C:\\KEST\\BACK_KES\nrestore script C:\\KEST\\restkes.bat; "
                              "to put the originals back: " +
                              drive_c + "kest-restore 'C:\\KEST'\nto remove the data disk: " + drive_c +
                              "kest-restore --remove-added 'C:\\KEST'\n[OK]\n> OK\n--\n"))
        << box;
    // The way back, as the box gives it, from the home directory.
    const std::string restored =
        run_output({KEST_RESTORE_BIN, "--remove-added", "C:\\KEST"},
                   child_env({"HOME=" + home.string(), "KEST_DRIVE_C=" + (home / "dosgames").string()}), &status,
                   home.string(), true);
    EXPECT_EQ(status, 0) << restored;
    EXPECT_TRUE(tree_of(home / "dosgames") == before) << "the game is not as it was before the installation";
}

TEST_F(SdlWindow, ScaleAndAspectSettingsShapeTheWindow) {
    Picture title;
    ASSERT_NO_FATAL_FAILURE(headless_title(&title));
    const fs::path world = make_world("window");

    const WindowSettingsCase cases[] = {
        {{"KEST_SCALE=2"}, true, 2, 640, 480},
        {{"KEST_ASPECT=0"}, false, 0, 960, 600},
        {{"KEST_SCALE=1", "KEST_ASPECT=0"}, false, 1, 320, 200},
    };
    for (const WindowSettingsCase& c : cases) {
        aspect_ = c.aspect;
        scale_ = c.scale;
        start_installer(world, c.settings);
        const std::string id = find_window();
        ASSERT_FALSE(id.empty()) << c.settings[0] << ": " << window_missing_;
        WindowPlace place = wait_window_size(id, c.w, c.h);
        EXPECT_EQ(place.w, c.w) << c.settings[0];
        EXPECT_EQ(place.h, c.h) << c.settings[0];
        ASSERT_NE(wait_trace("state STATE_CHOOSE_LANGUAGE"), Clock::time_point{});
        move_mouse_to_pixel(id, place, 160, 100);
        EXPECT_EQ(picture_mismatches("settings", place, title), 0u) << c.settings[0];
        if (c.scale > 0) {
            // A fixed scale stays as it is in a larger window, centred.
            display_.xdotool({"windowmove", id, "0", "0"});
            display_.xdotool({"windowsize", id, "1000", "900"});
            place = wait_window_size(id, 1000, 900);
            EXPECT_EQ(picture_in(place).w, PICTURE_WIDTH * c.scale);
            move_mouse_to_pixel(id, place, 160, 100);
            EXPECT_EQ(picture_mismatches("settings_larger", place, title), 0u) << c.settings[0];
            EXPECT_TRUE(borders_black(screenshot("settings_borders"), place)) << c.settings[0];
        }
        display_.xdotool({"key", "Escape"});
        EXPECT_EQ(finish_installer(), 0) << c.settings[0];
    }
}

TEST_F(SdlWindow, AltEnterSwitchesToTheFullScreenAndBack) {
    // Only a window manager makes a window fullscreen.
    int status = 0;
    run_output({"sh", "-c", "command -v openbox"}, child_env({}), &status);
    if (status != 0) GTEST_SKIP() << "no window manager (openbox) on this machine";
    const pid_t manager = spawn({"openbox"}, display_.env());
    ASSERT_GT(manager, 0);
    for (Stillness still; !window_manager_ready() && !has_ended(manager);) {
        if (still.hopeless()) FAIL() << "openbox sleeps and takes no display";
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_FALSE(has_ended(manager)) << "openbox ended with status " << wait_exit(manager);

    Picture title;
    ASSERT_NO_FATAL_FAILURE(headless_title(&title));

    std::string id;
    ASSERT_NO_FATAL_FAILURE(open_window_on_title(&id));
    const WindowPlace windowed = window_place(id);

    display_.xdotool({"mousemove", "--window", id, "10", "10"});
    display_.xdotool({"key", "alt+Return"});
    const WindowPlace full = wait_window_size(id, SCREEN_W, SCREEN_H);
    ASSERT_EQ(full.w, SCREEN_W);
    ASSERT_EQ(full.h, SCREEN_H);
    move_mouse_to_pixel(id, full, 160, 100);
    EXPECT_EQ(picture_mismatches("full", full, title), 0u);
    EXPECT_TRUE(borders_black(screenshot("full_borders"), full));

    display_.xdotool({"key", "alt+Return"});
    const WindowPlace back = wait_window_size(id, windowed.w, windowed.h);
    EXPECT_EQ(back.w, windowed.w);
    EXPECT_EQ(back.h, windowed.h);

    display_.xdotool({"key", "Escape"});
    EXPECT_EQ(finish_installer(), 0);
    EXPECT_EQ(trace_text().find("next STATE_PATH_ENTRY"), std::string::npos);
    kill(manager, SIGTERM);
    wait_exit(manager);
}

}  // namespace
