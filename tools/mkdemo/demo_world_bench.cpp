// SPDX-License-Identifier: GPL-2.0-or-later
// How long the demo world takes to write (make demo and most tests start
// with one): the median of a few whole runs into a scratch directory.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>

#include "tools/mkdemo/demo_world.h"

namespace {

void demo_world(benchmark::State& state) {
    char pattern[] = "/tmp/kest-bench-world-XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
        state.SkipWithError("no scratch directory");
        return;
    }
    for (auto _ : state) {
        if (make_demo_world(pattern) != 0) {
            state.SkipWithError("the demo world could not be written");
            break;
        }
    }
    std::filesystem::remove_all(pattern);
}

// A run takes seconds: a few of them, whatever the command line asks of the
// unpacker's short rows.
BENCHMARK(demo_world)->Iterations(1)->Repetitions(5)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
