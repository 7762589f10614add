// SPDX-License-Identifier: GPL-2.0-or-later
// Runs kest-install on the headless host in a demo world and reads back what
// it left: exit status, console output, trace, dumps and files.
#pragma once
#include <gtest/gtest.h>

#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "rnc/rnc.h"
#include "screen/font.h"
#include "screen/back_buffer.h"
#include "tools/mkdemo/demo_world.h"

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

inline Bytes read_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::string read_text(const fs::path& path) {
    const Bytes b = read_bytes(path);
    return {b.begin(), b.end()};
}

inline void write_bytes(const fs::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

inline void write_text(const fs::path& path, const std::string& text) {
    write_bytes(path, Bytes(text.begin(), text.end()));
}

// The packed file's content, or the file itself when it is not packed.
inline Bytes unpacked(const Bytes& file) {
    RncHeader header;
    if (!read_rnc_header(file.data(), uint32_t(file.size()), &header)) return file;
    Bytes out(header.unpacked_size + 256u);
    const uint32_t size = unpack_rnc(file.data(), uint32_t(file.size()), out.data(), uint32_t(out.size()));
    if (size == RNC_FAILED) return {};
    out.resize(size);
    return out;
}

// The entry of `dir` whose name matches without regard to case (the exact
// name first), as the file layer finds it.
inline std::optional<fs::path> find_nocase(const fs::path& dir, const std::string& name) {
    if (fs::exists(dir / name)) return dir / name;
    std::optional<fs::path> found;
    if (!fs::is_directory(dir)) return found;
    for (const auto& e : fs::directory_iterator(dir)) {
        const std::string n = e.path().filename().string();
        if (n.size() != name.size()) continue;
        bool same = true;
        for (size_t i = 0; i < n.size() && same; ++i)
            same = std::tolower(static_cast<unsigned char>(n[i])) ==
                   std::tolower(static_cast<unsigned char>(name[i]));
        if (same && (!found || n < found->filename().string())) found = e.path();
    }
    return found;
}

// The exit status a shell line wrote, or -1 when the file holds no number
// (the shell never got that far).
inline int status_in(const std::string& text) {
    int status = -1;
    std::from_chars(text.data(), text.data() + text.size(), status);
    return status;
}

inline std::string trim_right(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

struct TraceStep {
    uint32_t n = 0, frame = 0;
    std::string state, next;
    uint32_t entry = 0, count = 0, key = 0;
};

struct TraceEnd {
    int complete = -1;
    std::string cwd;
};

struct RunResult {
    int status = -1;
    std::string out, err;
    std::vector<TraceStep> steps;
    std::optional<TraceEnd> end;
    std::vector<std::string> bad_lines;  // trace lines of neither form
};

inline void parse_trace(const std::string& text, RunResult& r) {
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream in(line);
        std::string word, w2, w3, w4, w5, w6, w7;
        in >> word;
        if (word == "step") {
            TraceStep s;
            in >> s.n >> w2 >> s.frame >> w3 >> s.state >> w4 >> s.next >> w5 >> s.entry >> w6 >> s.count >> w7 >>
                s.key;
            if (!in.fail() && w2 == "frame" && w3 == "state" && w4 == "next" && w5 == "entry" && w6 == "count" &&
                w7 == "key") {
                r.steps.push_back(s);
                continue;
            }
        } else if (word == "end" && !r.end) {
            TraceEnd e;
            in >> w2 >> e.complete >> w3;
            std::getline(in, e.cwd);
            if (!e.cwd.empty() && e.cwd.front() == ' ') e.cwd.erase(0, 1);
            if (!in.fail() && w2 == "complete" && w3 == "cwd") {
                r.end = e;
                continue;
            }
        }
        r.bad_lines.push_back(line);
    }
}

// The manifest entries the trace shows installed, in order: a step in
// STATE_INSTALLING that raised the count finished the entry before `entry`.
inline std::vector<uint16_t> installed_entries(const RunResult& r) {
    std::vector<uint16_t> out;
    uint32_t count = 0;
    for (const TraceStep& s : r.steps) {
        if (s.state == "STATE_INSTALLING" && s.count == count + 1) out.push_back(uint16_t(s.entry - 1));
        count = s.count;
    }
    return out;
}

// The demo world, made once per build of the test program and shared by its
// processes (ctest runs each test in a process of its own). Each test program
// keeps its worlds apart, since it clears away those of its earlier builds
// while another program's tests may be using theirs.
inline fs::path shared_world() {
    static fs::path world;
    if (!world.empty()) return world;
    const fs::path root = fs::path(KEST_INSTALL_BIN).parent_path() / "control-test-worlds" /
                          fs::read_symlink("/proc/self/exe").filename();
    const auto stamp = fs::last_write_time("/proc/self/exe").time_since_epoch().count();
    world = root / std::to_string(stamp);
    if (fs::exists(world / "ready")) return world;
    fs::create_directories(root);
    const fs::path mine = root / ("making-" + std::to_string(std::random_device{}()) + "-" +
                                  std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    if (make_demo_world(mine.c_str()) != 0) {
        ADD_FAILURE() << "make_demo_world failed";
        return world;
    }
    write_text(mine / "ready", "");
    std::error_code ec;
    fs::rename(mine, world, ec);
    if (ec) {
        fs::remove_all(mine, ec);  // another process made it first
        return world;
    }
    // Worlds of earlier builds are no longer used by anyone.
    for (const auto& e : fs::directory_iterator(root, ec))
        if (e.path() != world && !e.path().filename().string().starts_with("making-"))
            fs::remove_all(e.path(), ec);
    return world;
}

class InstallerRun : public testing::Test {
protected:
    fs::path dir;   // this test's own files
    fs::path c;     // drive C:, a fresh copy of the world's
    fs::path disk;  // where the installer starts
    std::string faults;
    std::string extra_env;  // more NAME=VALUE settings, quoted
    std::string mouse = "0";
    std::vector<std::string> args;
    Bytes title;  // the title picture as the installer shows it

    void SetUp() override {
        static std::atomic<uint32_t> counter{0};
        const fs::path world = shared_world();
        ASSERT_TRUE(fs::exists(world / "ready"));
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        std::string name = info->name();
        for (char& ch : name)
            if (ch == '/') ch = '_';
        dir = fs::temp_directory_path() /
              ("kest-control-" + name + "-" +
               std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()) + "-" +
               std::to_string(counter++));
        fs::create_directories(dir);
        c = dir / "c";
        fs::copy(world / "c", c, fs::copy_options::recursive);
        disk = world / "disk";
        title = unpacked(read_bytes(disk / "data" / "mtit.dat"));
        ASSERT_GE(title.size(), SCREEN_BYTES);
        title.resize(SCREEN_BYTES);
    }

    void TearDown() override {
        std::error_code ec;
        if (!HasFailure()) fs::remove_all(dir, ec);
    }

    static std::string quoted(const std::string& s) {
        std::string q = "'";
        for (char ch : s) q += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
        return q + "'";
    }

    // The installer's command line with its settings, to be run in the start directory.
    std::string command(const fs::path& script, const fs::path& trace, const std::string& tag) const {
        std::string cmd = std::string("env -u KEST_FAULTS -u KEST_SCRIPT") +
                          " -u KEST_TRACE -u KEST_MOUSE -u KEST_DRIVE_C -u DISPLAY -u WAYLAND_DISPLAY" +
                          " KEST_HOST=headless KEST_MOUSE=" + mouse + " KEST_DRIVE_C=" + quoted(c.string()) +
                          " XDG_STATE_HOME=" + quoted(state().string()) +
                          " KEST_SCRIPT=" + quoted(script.string()) + " KEST_TRACE=" + quoted(trace.string());
        if (!faults.empty()) cmd += " KEST_FAULTS=" + quoted(faults);
        if (!extra_env.empty()) cmd += " " + extra_env;
        cmd += " " + quoted(KEST_INSTALL_BIN);
        for (const std::string& a : args) cmd += " " + quoted(a);
        cmd += " >" + quoted((dir / (tag + ".out")).string()) + " 2>" + quoted((dir / (tag + ".err")).string());
        return cmd;
    }

    RunResult collect(const std::string& tag) const {
        RunResult r;
        r.status = status_in(read_text(dir / (tag + ".status")));
        r.out = read_text(dir / (tag + ".out"));
        r.err = read_text(dir / (tag + ".err"));
        parse_trace(read_text(dir / (tag + ".trace")), r);
        return r;
    }

    // Runs the installer with this input script, started in `start` (the
    // world's disk by default).
    RunResult run(const std::string& script, const fs::path& start = {}, const std::string& tag = "run") {
        const fs::path script_file = dir / (tag + ".script");
        write_text(script_file, script);
        const std::string cmd = "cd " + quoted((start.empty() ? disk : start).string()) + " && " +
                                command(script_file, dir / (tag + ".trace"), tag) + "; echo $? >" +
                                quoted((dir / (tag + ".status")).string());
        EXPECT_EQ(0,
                  std::system(cmd.c_str()));  // NOLINT(cert-env33-c): the shell gives the program its redirections
        return collect(tag);
    }

    // Runs the installer in the background, waits until the trace holds
    // `trace_text` (or the installer has ended without it), then sends
    // SIGTERM and waits for the end, however long a busy machine takes.
    RunResult run_and_terminate(const std::string& script, const std::string& trace_text) {
        const std::string tag = "term";
        const fs::path script_file = dir / (tag + ".script");
        const fs::path trace = dir / (tag + ".trace");
        write_text(script_file, script);
        const std::string cmd = "cd " + quoted(disk.string()) + " || exit 1; " + command(script_file, trace, tag) +
                                " & pid=$!;" + " until grep -q " + quoted(trace_text) + " " +
                                quoted(trace.string()) +
                                " 2>/dev/null || ! kill -0 $pid 2>/dev/null; do sleep 0.005; done;" +
                                " kill -TERM $pid 2>/dev/null;" + " wait $pid; echo $? >" +
                                quoted((dir / (tag + ".status")).string());
        EXPECT_EQ(0, std::system(("sh -c " + quoted(cmd)).c_str()));  // NOLINT(cert-env33-c): the shell gives the
                                                                      // program its redirections
        return collect(tag);
    }

    fs::path path_in_dir(const std::string& name) const { return dir / name; }
    // Where the installer keeps its record of added files.
    fs::path state() const { return dir / "state"; }
    std::string dump_path(const std::string& name) const { return (dir / name).string(); }
};

// ---- expected screens

struct Screen {
    Bytes pixels;
    explicit Screen(const Bytes& background) : pixels(background) { pixels.resize(SCREEN_BYTES); }
    uint8_t at(int x, int y) const { return pixels[size_t(y) * 320 + x]; }
    // Draws with the installer's own text routine into this picture.
    void centered(uint16_t left, uint16_t right, uint16_t row, const std::string& text, uint8_t colour) {
        with_target([&] { draw_text_centered(left, right, row, text.c_str(), colour); });
    }
    void text(uint16_t x, uint16_t y, const std::string& text, uint8_t colour) {
        with_target([&] { draw_text(x, y, text.c_str(), colour); });
    }
    template <typename F>
    void with_target(F f) {
        uint8_t* kept = draw_target;
        const int32_t kept_w = screen_width, kept_h = screen_height;
        draw_target = pixels.data();
        screen_width = 320;
        screen_height = 200;
        f();
        draw_target = kept;
        screen_width = kept_w;
        screen_height = kept_h;
    }
};

// The first pixel at which two screens differ, as "(x, y): a vs b", or "".
inline std::string first_difference(const Bytes& a, const Bytes& b) {
    if (a.size() != b.size()) return "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size());
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i])
            return "(" + std::to_string(i % 320) + ", " + std::to_string(i / 320) + "): " + std::to_string(a[i]) +
                   " vs " + std::to_string(b[i]);
    return "";
}

struct Block {
    int x, y;  // the pointer block of a mouse position in layout units
};
inline Block block_at(int ux, int uy) { return {ux / 2, uy / 2}; }
inline bool inside(const Block& b, int x, int y) { return x >= b.x && x < b.x + 32 && y >= b.y && y < b.y + 33; }

// Pixels outside the pointer block that differ, and whether any inside does.
struct Comparison {
    std::string outside;
    bool differs_inside = false;
};
inline Comparison compare_around(const Bytes& want, const Bytes& got, const Block& b) {
    Comparison c;
    if (got.size() != SCREEN_BYTES) {
        c.outside = "no dump";
        return c;
    }
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
            const size_t i = size_t(y) * 320 + x;
            if (want[i] == got[i]) continue;
            if (inside(b, x, y)) c.differs_inside = true;
            else if (c.outside.empty()) c.outside = "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
        }
    return c;
}

// The three pixels of a glyph row, left first, from the font's row code.
inline bool glyph_pixel(char c, int row, int column) {
    const uint8_t code = FONT_GLYPHS[(uint8_t(c) - 32) * 6 + row];
    const uint8_t pattern = uint8_t((code / 2 + 1) % 8);
    return (pattern >> (2 - column)) & 1;
}
