// SPDX-License-Identifier: GPL-2.0-or-later
// An installation of the demo disk from a FAT image, an ISO image and a zip
// beside one from its directory: the whole kest-install program on the batch
// host, into a fresh copy of the game each time. The image rows open, check
// and read the image; the directory row reads the files. The closing table
// gives each image row's median time over the directory's.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tools/bench/install_from_image_bench.h"
#include "host/disk_image/test_images.h"
#include "tools/bench/scratch_removal.h"
#include "tools/mkdemo/demo_world.h"

namespace {

namespace fs = std::filesystem;
using namespace test_images;

struct World {
    fs::path dir;
    bool ready = false;
};

// Made once, on the first row that runs, and removed at the end.
World& world() {
    static World w = [] {
        World made;
        char pattern[] = "/tmp/kest-bench-image-XXXXXX";
        if (mkdtemp(pattern) == nullptr) return made;
        made.dir = pattern;
        remove_at_exit(made.dir);
        const fs::path disk = made.dir / "world" / "disk";
        made.ready = make_demo_world((made.dir / "world").c_str()) == 0 &&
                     make_fat(made.dir / "disk.img", 16384, "", {disk / "data", disk / "datadisk"}) &&
                     make_iso(made.dir / "disk.iso", disk, "-J -R") &&
                     make_zip(made.dir / "disk.zip", disk, false);
        std::error_code ec;
        fs::copy(made.dir / "world" / "c", made.dir / "pristine", fs::copy_options::recursive, ec);
        made.ready = made.ready && !ec;
        return made;
    }();
    return w;
}

// kest-install on the batch host; its status.
int run_install(const World& w, const std::string& disk) {
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        const std::string c = "KEST_DRIVE_C=" + (w.dir / "world" / "c").string();
        const std::string state = "XDG_STATE_HOME=" + (w.dir / "state").string();
        const std::string home = "HOME=" + w.dir.string();
        const std::string dir = disk.empty() ? (w.dir / "world" / "disk").string() : disk;
        std::vector<std::string> env = {"PATH=/usr/bin:/bin", "KEST_HOST=batch", c, state, home};
        std::vector<char*> e;
        e.reserve(env.size() + 1);
        for (std::string& s : env) e.push_back(s.data());
        e.push_back(nullptr);
        std::string program = KEST_INSTALL_BIN;
        std::string argument = dir;
        char* a[] = {program.data(), argument.data(), nullptr};
        execve(a[0], a, e.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void install_from(benchmark::State& state, const char* image) {
    World& w = world();
    if (!w.ready) {
        state.SkipWithError("the demo world or its images could not be made (mkfs.fat, mcopy, genisoimage, zip)");
        return;
    }
    const std::string disk = image[0] == '\0' ? "" : (w.dir / image).string();
    for (auto _ : state) {
        state.PauseTiming();
        std::error_code ec;
        fs::remove_all(w.dir / "world" / "c", ec);
        fs::remove_all(w.dir / "state", ec);
        fs::copy(w.dir / "pristine", w.dir / "world" / "c", fs::copy_options::recursive, ec);
        state.ResumeTiming();
        if (ec || run_install(w, disk) != 0) {
            state.SkipWithError("the installation did not complete");
            break;
        }
    }
}

void install_directory(benchmark::State& s) { install_from(s, ""); }
void install_fat_image(benchmark::State& s) { install_from(s, "disk.img"); }
void install_iso_image(benchmark::State& s) { install_from(s, "disk.iso"); }
void install_zip(benchmark::State& s) { install_from(s, "disk.zip"); }

// Whole installations: a few each, whatever the command line asks of the
// unpacker's short rows; shuffled among the other rows' repetitions.
BENCHMARK(install_directory)->Iterations(1)->Repetitions(15)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(install_fat_image)->Iterations(1)->Repetitions(15)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(install_iso_image)->Iterations(1)->Repetitions(15)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(install_zip)->Iterations(1)->Repetitions(15)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

void print_install_ratios(const std::map<std::string, double>& median_seconds) {
    const auto directory = median_seconds.find("install_directory");
    if (directory == median_seconds.end() || directory->second <= 0) return;
    std::printf("\nInstallation time from an image over the directory's (medians; goal at most 1.10)\n");
    for (const char* row : {"install_fat_image", "install_iso_image", "install_zip"}) {
        const auto found = median_seconds.find(row);
        if (found == median_seconds.end()) continue;
        std::printf("%-18s %6.2f\n", row + 8, found->second / directory->second);
    }
}
