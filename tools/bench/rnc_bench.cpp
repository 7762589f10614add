// SPDX-License-Identifier: GPL-2.0-or-later
// Unpacking speed of packed files, in place and into a separate buffer,
// beside zlib's inflate (level 9 data) and libdeflate (level 12 data) of the
// same files, then a table of the speed ratios.
#include <benchmark/benchmark.h>
#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tools/bench/install_from_image_bench.h"
#include "rnc/rnc.h"
#include "rnc/rnc_pack.h"
#include "tools/bench/durable_install_bench.h"
#include "tools/mkdemo/data_disk.h"
#include "tools/mkdemo/demo_file.h"
#include "tools/mkdemo/screen_files.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes host_file(const char* path) {
    Bytes b;
    if (std::FILE* f = std::fopen(path, "rb")) {
        uint8_t block[65536];
        size_t got;
        while ((got = std::fread(block, 1, sizeof block, f)) > 0) b.insert(b.end(), block, block + got);
        std::fclose(f);  // NOLINT(cert-err33-c): read only, nothing to lose
    }
    return b;
}

Bytes demo_main_exe() {
    for (DemoFile& f : data_disk_files(DEMO_SEED)) {
        if (f.name == "MAIN.EXE") return std::move(f.content);
    }
    return {};
}

struct Input {
    std::string name;
    Bytes data;
    Bytes packed;    // RNC file
    Bytes zlib;      // raw DEFLATE, zlib level 9
    Bytes deflated;  // raw DEFLATE, libdeflate level 12
};

Bytes zlib_deflate(const Bytes& data) {
    z_stream z{};
    deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
    Bytes out(deflateBound(&z, data.size()));
    z.next_in = const_cast<uint8_t*>(data.data());
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    int r = deflate(&z, Z_FINISH);
    out.resize(r == Z_STREAM_END ? z.total_out : 0);
    deflateEnd(&z);
    return out;
}

Bytes libdeflate_deflate(const Bytes& data) {
    libdeflate_compressor* c = libdeflate_alloc_compressor(12);
    Bytes out(libdeflate_deflate_compress_bound(c, data.size()));
    out.resize(libdeflate_deflate_compress(c, data.data(), data.size(), out.data(), out.size()));
    libdeflate_free_compressor(c);
    return out;
}

// False, with a message, when the file is missing or cannot be packed.
bool prepare(Input& in) {
    if (in.data.empty()) {
        std::fprintf(stderr, "kest_bench: skipping %s: not available on this machine\n", in.name.c_str());
        return false;
    }
    in.zlib = zlib_deflate(in.data);
    in.deflated = libdeflate_deflate(in.data);
    if (pack_rnc(in.data, in.packed) != 0 || in.zlib.empty() || in.deflated.empty()) {
        std::fprintf(stderr, "kest_bench: skipping %s: cannot be compressed\n", in.name.c_str());
        return false;
    }
    return true;
}

void finish(benchmark::State& state, const Input& in, size_t compressed_size, bool right) {
    if (!right) state.SkipWithError("wrong result");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * in.data.size()));
    state.counters["ratio"] = static_cast<double>(compressed_size) / static_cast<double>(in.data.size());
}

void rnc_separate(benchmark::State& state, const Input& in) {
    Bytes out(in.data.size());
    for (auto _ : state) {
        uint32_t r = unpack_rnc(in.packed.data(), static_cast<uint32_t>(in.packed.size()), out.data(),
                                static_cast<uint32_t>(out.size()));
        benchmark::DoNotOptimize(r);
        benchmark::ClobberMemory();
    }
    finish(state, in, in.packed.size(), out == in.data);
}

// Each round first puts the packed file back at the buffer's start, as a
// read from disk would; that copy is part of the time.
void rnc_in_place(benchmark::State& state, const Input& in) {
    Bytes buffer(std::max(in.data.size() + 256, in.packed.size()));
    for (auto _ : state) {
        std::memcpy(buffer.data(), in.packed.data(), in.packed.size());
        uint32_t r = unpack_rnc(buffer.data(), static_cast<uint32_t>(in.packed.size()), buffer.data(),
                                static_cast<uint32_t>(buffer.size()));
        benchmark::DoNotOptimize(r);
        benchmark::ClobberMemory();
    }
    finish(state, in, in.packed.size(), std::equal(in.data.begin(), in.data.end(), buffer.begin()));
}

// One stream kept and reset, as a program that inflates many files would.
void zlib_inflate(benchmark::State& state, const Input& in) {
    Bytes out(in.data.size());
    z_stream z{};
    inflateInit2(&z, -15);
    for (auto _ : state) {
        inflateReset(&z);
        z.next_in = const_cast<uint8_t*>(in.zlib.data());
        z.avail_in = static_cast<uInt>(in.zlib.size());
        z.next_out = out.data();
        z.avail_out = static_cast<uInt>(out.size());
        int r = inflate(&z, Z_FINISH);
        benchmark::DoNotOptimize(r);
        benchmark::ClobberMemory();
    }
    inflateEnd(&z);
    finish(state, in, in.zlib.size(), out == in.data);
}

void libdeflate_decompress(benchmark::State& state, const Input& in) {
    Bytes out(in.data.size());
    libdeflate_decompressor* d = libdeflate_alloc_decompressor();
    for (auto _ : state) {
        libdeflate_result r = libdeflate_deflate_decompress(d, in.deflated.data(), in.deflated.size(), out.data(),
                                                            out.size(), nullptr);
        benchmark::DoNotOptimize(r);
        benchmark::ClobberMemory();
    }
    libdeflate_free_decompressor(d);
    finish(state, in, in.deflated.size(), out == in.data);
}

struct Method {
    const char* name;
    void (*run)(benchmark::State&, const Input&);
};
constexpr Method METHODS[] = {{"rnc_separate", rnc_separate},
                              {"rnc_in_place", rnc_in_place},
                              {"zlib_inflate", zlib_inflate},
                              {"libdeflate", libdeflate_decompress}};

// Output bytes per second of each "method/file" row: the median of the
// repetitions, or the one run when there are none.
std::map<std::string, double> rates;
// The median real time of each whole-installation row.
std::map<std::string, double> install_times;
// The medians of the installation beside its durable copy.
std::map<std::string, DurableMedians> durable_medians;

class RateCollector : public benchmark::ConsoleReporter {
public:
    // No colours, so that a log stays plain text.
    RateCollector() : ConsoleReporter(OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& reports) override {
        for (const Run& run : reports) {
            bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
            auto rate = run.counters.find("bytes_per_second");
            if (!run.error_occurred && (median || single) && rate != run.counters.end()) {
                rates[run.run_name.function_name] = rate->second.value;
            }
            if (!run.error_occurred && median && run.run_name.function_name.rfind("install_", 0) == 0)
                install_times[run.run_name.function_name] = run.GetAdjustedRealTime();
            auto cpu = run.counters.find("child_cpu_s");
            if (!run.error_occurred && median && cpu != run.counters.end()) {
                // The rows' unit is the millisecond.
                durable_medians[run.run_name.function_name] = {run.GetAdjustedRealTime() / 1e3, cpu->second.value};
            }
        }
        ConsoleReporter::ReportRuns(reports);
    }
};

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

void print_ratios(const std::vector<Input>& corpus) {
    struct Column {
        const char* title;
        const char* rnc;
        const char* other;
        std::vector<double> ratios;
    };
    Column columns[] = {{"separate/zlib", "rnc_separate", "zlib_inflate", {}},
                        {"separate/libdeflate", "rnc_separate", "libdeflate", {}},
                        {"in_place/zlib", "rnc_in_place", "zlib_inflate", {}},
                        {"in_place/libdeflate", "rnc_in_place", "libdeflate", {}}};
    std::printf("\nOutput rate of the unpacker over the other's (medians of the repetitions)\n");
    std::printf("%-18s", "file");
    for (const Column& c : columns) std::printf(" %20s", c.title);
    std::printf("\n");
    for (const Input& in : corpus) {
        std::printf("%-18s", in.name.c_str());
        for (Column& c : columns) {
            auto rnc = rates.find(std::string(c.rnc) + "/" + in.name);
            auto other = rates.find(std::string(c.other) + "/" + in.name);
            if (rnc == rates.end() || other == rates.end() || other->second <= 0) {
                std::printf(" %20s", "-");
                continue;
            }
            c.ratios.push_back(rnc->second / other->second);
            std::printf(" %20.2f", c.ratios.back());
        }
        std::printf("\n");
    }
    for (const char* row : {"median", "lowest"}) {
        std::printf("%-18s", row);
        for (const Column& c : columns) {
            if (c.ratios.empty()) {
                std::printf(" %20s", "-");
                continue;
            }
            double v = row[0] == 'm' ? median(c.ratios) : *std::min_element(c.ratios.begin(), c.ratios.end());
            std::printf(" %20.2f", v);
        }
        std::printf("\n");
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<Input> corpus;
    corpus.push_back({"title_picture", build_screen_files(DEMO_SEED).title, {}, {}, {}});
    for (const char* path : {"/usr/share/common-licenses/GPL-3", "/usr/bin/ls", "/usr/bin/dpkg",
                             "/usr/share/iso-codes/json/iso_3166-2.json"}) {
        std::string name = std::strrchr(path, '/') + 1;
        corpus.push_back({name, host_file(path), {}, {}, {}});
    }
    corpus.push_back({"MAIN.EXE", demo_main_exe(), {}, {}, {}});
    std::erase_if(corpus, [](Input& in) { return !prepare(in); });

    for (const Input& in : corpus) {
        for (const Method& m : METHODS) {
            benchmark::RegisterBenchmark((std::string(m.name) + "/" + in.name).c_str(),
                                         [&in, run = m.run](benchmark::State& s) { run(s, in); });
        }
    }

    // Medians of many short repetitions by default: the machine may be
    // busy. The repetitions of all rows run in a shuffled order, so that a
    // spell of load elsewhere falls on every row alike rather than on a few.
    // Flags given on the command line come later and win.
    std::vector<char*> args(argv, argv + argc);
    char repetitions[] = "--benchmark_repetitions=100";
    char aggregates[] = "--benchmark_report_aggregates_only=true";
    char min_time[] = "--benchmark_min_time=0.002";
    char interleaving[] = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, {repetitions, aggregates, min_time, interleaving});
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
    RateCollector reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    print_ratios(corpus);
    print_install_ratios(install_times);
    print_durable_ratios(durable_medians);
    return 0;
}
