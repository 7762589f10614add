// SPDX-License-Identifier: GPL-2.0-or-later
// A batch installation of the demo world beside an equally durable copy of
// the same bytes: kest_durable_copy writes every file the installation
// installs, every copy it saves into BACK_KES and its restore script, each
// synced and its directory synced as the installer does. A third row runs
// that copy as the installer must write (in its 32000-byte calls, every byte
// summed for the record): the least an installation can cost. All run as
// child programs into a fresh copy of the game; the rows give the median wall
// time and the median CPU time (user + system) of the child, and the closing
// table their ratios.
#include "tools/bench/durable_install_bench.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tools/bench/scratch_removal.h"
#include "tools/mkdemo/demo_world.h"

namespace {

namespace fs = std::filesystem;

struct World {
    fs::path dir;
    bool ready = false;
    uint32_t resets = 0;
};

bool same_bytes(const fs::path& a, const fs::path& b) {
    std::ifstream x(a, std::ios::binary);
    std::ifstream y(b, std::ios::binary);
    std::string one((std::istreambuf_iterator<char>(x)), std::istreambuf_iterator<char>());
    std::string two((std::istreambuf_iterator<char>(y)), std::istreambuf_iterator<char>());
    return x.good() == y.good() && one == two;
}

// The copy's plan: what one installation made or changed below c/, read off
// the tree it left beside the pristine one. The sources are that tree's
// files, so the copy writes exactly the installation's bytes.
bool write_plan(const World& w) {
    const fs::path installed = w.dir / "installed";
    const fs::path pristine = w.dir / "pristine";
    const fs::path target = w.dir / "world" / "c";
    std::ofstream plan(w.dir / "plan");
    std::vector<std::string> files;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(installed, ec); !ec && it != fs::end(it); it.increment(ec)) {
        const fs::path rel = fs::relative(it->path(), installed);
        const fs::path before = pristine / rel;
        if (it->is_directory()) {
            if (!fs::exists(before)) plan << "D\t" << (target / rel).string() << "\n";
        } else if (it->is_regular_file() && (!fs::exists(before) || !same_bytes(it->path(), before))) {
            files.push_back("F\t" + it->path().string() + "\t" + (target / rel).string() + "\n");
        }
    }
    for (const std::string& line : files) plan << line;
    return !ec && !files.empty() && plan.good();
}

// The status of a child program run with the batch host's environment, and
// its CPU time in seconds.
int run_child(const World& w, std::vector<std::string> argument, double* cpu_seconds) {
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        std::vector<std::string> env = {"PATH=/usr/bin:/bin", "KEST_HOST=batch",
                                        "KEST_DRIVE_C=" + (w.dir / "world" / "c").string(),
                                        "XDG_STATE_HOME=" + (w.dir / "state").string(), "HOME=" + w.dir.string()};
        std::vector<char*> e;
        e.reserve(env.size() + 1);
        for (std::string& s : env) e.push_back(s.data());
        e.push_back(nullptr);
        std::vector<char*> a;
        a.reserve(argument.size() + 1);
        for (std::string& s : argument) a.push_back(s.data());
        a.push_back(nullptr);
        execve(a[0], a.data(), e.data());
        _exit(127);
    }
    int status = 0;
    struct rusage usage {};
    if (pid < 0 || wait4(pid, &status, 0, &usage) != pid) return -1;
    *cpu_seconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                   static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<std::string> install_command(const World& w) {
    return {KEST_INSTALL_BIN, (w.dir / "world" / "disk").string()};
}

// A fresh game and no record; what the reset wrote reaches the disk before
// the timed run, so that no row pays for the last one's writes. The last
// run's tree is moved aside, not deleted: ext4 without a journal skips every
// inode freed in the last minute each time it makes a file, so a deletion
// just before a run would charge each of its creations for it.
bool reset(World& w) {
    std::error_code ec;
    const fs::path spent = w.dir / "spent" / std::to_string(w.resets++);
    fs::create_directories(spent, ec);
    if (fs::exists(w.dir / "world" / "c")) fs::rename(w.dir / "world" / "c", spent / "c", ec);
    if (!ec && fs::exists(w.dir / "state")) fs::rename(w.dir / "state", spent / "state", ec);
    if (!ec) fs::copy(w.dir / "pristine", w.dir / "world" / "c", fs::copy_options::recursive, ec);
    sync();
    return !ec;
}

// Made once, on the first row that runs, and removed at the end.
World& world() {
    static World w = [] {
        World made;
        char pattern[] = "/tmp/kest-bench-durable-XXXXXX";
        if (mkdtemp(pattern) == nullptr) return made;
        made.dir = pattern;
        remove_at_exit(made.dir);
        std::error_code ec;
        double cpu = 0;
        if (make_demo_world((made.dir / "world").c_str()) != 0) return made;
        fs::copy(made.dir / "world" / "c", made.dir / "pristine", fs::copy_options::recursive, ec);
        if (ec || run_child(made, install_command(made), &cpu) != 0) return made;
        fs::copy(made.dir / "world" / "c", made.dir / "installed", fs::copy_options::recursive, ec);
        made.ready = !ec && write_plan(made);
        return made;
    }();
    return w;
}

enum class Row { INSTALL, COPY, FLOOR };

std::vector<std::string> row_command(const World& w, Row row) {
    const std::string plan = (w.dir / "plan").string();
    if (row == Row::INSTALL) return install_command(w);
    if (row == Row::COPY) return {KEST_DURABLE_COPY_BIN, plan};
    return {KEST_DURABLE_COPY_BIN, "--as-installer", plan};
}

void run_rows(benchmark::State& state, Row row) {
    World& w = world();
    if (!w.ready) {
        state.SkipWithError("the demo world, its installation or the copy's plan could not be made");
        return;
    }
    const bool install = row == Row::INSTALL;
    const std::vector<std::string> command = row_command(w, row);
    double cpu_total = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const bool fresh = reset(w);
        state.ResumeTiming();
        double cpu = 0;
        if (!fresh || run_child(w, command, &cpu) != 0) {
            state.SkipWithError(install ? "the installation did not complete" : "the copy did not complete");
            break;
        }
        cpu_total += cpu;
    }
    state.counters["child_cpu_s"] = benchmark::Counter(cpu_total, benchmark::Counter::kAvgIterations);
}

void durable_install(benchmark::State& s) { run_rows(s, Row::INSTALL); }
void durable_copy(benchmark::State& s) { run_rows(s, Row::COPY); }
void durable_floor(benchmark::State& s) { run_rows(s, Row::FLOOR); }

// Many runs of each, shuffled among the other rows, so that the pairs are
// interleaved and a spell of load elsewhere falls on both alike.
BENCHMARK(durable_install)->Iterations(1)->Repetitions(21)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(durable_copy)->Iterations(1)->Repetitions(21)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(durable_floor)->Iterations(1)->Repetitions(21)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

void print_durable_ratios(const std::map<std::string, DurableMedians>& medians) {
    const auto install = medians.find("durable_install");
    const auto copy = medians.find("durable_copy");
    if (install == medians.end() || copy == medians.end() || copy->second.wall_seconds <= 0 ||
        copy->second.cpu_seconds <= 0)
        return;
    const DurableMedians& i = install->second;
    const DurableMedians& c = copy->second;
    std::printf("\nA batch installation over an equally durable copy of its bytes (medians)\n");
    std::printf("%-6s %12s %12s %8s %8s\n", "", "install ms", "copy ms", "ratio", "goal");
    std::printf("%-6s %12.1f %12.1f %8.2f %8s\n", "wall", i.wall_seconds * 1e3, c.wall_seconds * 1e3,
                i.wall_seconds / c.wall_seconds, "1.20");
    std::printf("%-6s %12.1f %12.1f %8.2f %8s\n", "cpu", i.cpu_seconds * 1e3, c.cpu_seconds * 1e3,
                i.cpu_seconds / c.cpu_seconds, "1.50");
    const auto floor = medians.find("durable_floor");
    if (floor == medians.end() || floor->second.wall_seconds <= 0 || floor->second.cpu_seconds <= 0) return;
    const DurableMedians& f = floor->second;
    std::printf("\nThe same copy written as the installer must (32000-byte writes, every byte summed)\n");
    std::printf("%-6s %12s %12s %12s %12s\n", "", "floor ms", "floor/copy", "install ms", "install/floor");
    std::printf("%-6s %12.1f %12.2f %12.1f %12.2f\n", "wall", f.wall_seconds * 1e3,
                f.wall_seconds / c.wall_seconds, i.wall_seconds * 1e3, i.wall_seconds / f.wall_seconds);
    std::printf("%-6s %12.1f %12.2f %12.1f %12.2f\n", "cpu", f.cpu_seconds * 1e3, f.cpu_seconds / c.cpu_seconds,
                i.cpu_seconds * 1e3, i.cpu_seconds / f.cpu_seconds);
}
