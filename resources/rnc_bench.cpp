// Unpacking speed of packed files, in place and into a separate buffer,
// beside zlib's inflate of the same data compressed at level 9.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "resources/rnc.h"
#include "resources/rnc_pack.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A title-screen-like picture: bands of colour, a few filled boxes and
// some dithering, as the installer's own screens are.
Bytes picture() {
    // 320 by 200 pixels of one byte each.
    Bytes b(64000);
    uint32_t seed = 12345;
    for (uint32_t y = 0; y < 200; ++y) {
        for (uint32_t x = 0; x < 320; ++x) {
            // A fixed seed and wrapping unsigned arithmetic give the same picture on each run, so
            // that results can be compared.
            seed = seed * 1103515245u + 12345u;
            // The shade grows by one every 8 rows, from 16 to 40. About 40 in 256 pixels get one
            // more, so 41 is the highest and the box colours from 200 up stay apart.
            uint8_t shade = static_cast<uint8_t>(16 + y / 8 + ((seed >> 24) < 40 ? 1 : 0));
            // Cells of 40 by 50 pixels, of which those on every third diagonal are filled. The
            // margins leave a box of 35 by 43 pixels in each.
            bool box = (x / 40 + y / 50) % 3 == 0 && x % 40 > 4 && y % 50 > 6;
            b[y * 320 + x] = box ? static_cast<uint8_t>(200 + x / 40) : shade;
        }
    }
    return b;
}

Bytes text() {
    static const char* const WORDS[] = {
        "the", "installer", "copies", "data", "disk", "files", "into", "game", "directory",
        "KESTRAVOL", "backup", "restore", "palette", "pointer", "title", "screen", "mouse",
        "keyboard", "press", "escape", "to", "quit", "error", "full", "insert", "retry", "of",
        "and", "a", "is", "when", "it", "level", "map", "sound", "music", "\n"};
    std::string s;
    uint32_t seed = 777;
    // The size is checked before a word is added, so the text can end a few bytes above 400000.
    while (s.size() < 400000) {
        seed = seed * 1103515245u + 12345u;
        s += WORDS[(seed >> 16) % std::size(WORDS)];
        // Uses other bits of the same seed than the word does; about one word in nine ends a
        // sentence.
        s += (seed >> 8) % 9 == 0 ? ". " : " ";
    }
    return Bytes(s.begin(), s.end());
}

// A file that cannot be opened gives an empty result, which input() passes on and usable() turns
// into a skipped benchmark.
Bytes file(const char* path) {
    Bytes b;
    if (std::FILE* f = std::fopen(path, "rb")) {
        uint8_t block[65536];
        size_t got;
        while ((got = std::fread(block, 1, sizeof block, f)) > 0) b.insert(b.end(), block, block + got);
        std::fclose(f);
    }
    return b;
}

struct Input {
    Bytes data;
    Bytes packed;  // RNC file
    Bytes zlib;    // zlib stream, level 9
};

// The values index the array in input(), so its size must grow with them.
enum Which { PICTURE, TEXT, BINARY };

// Each input is built on first use and then shared by its three benchmarks. They call this before
// their timed loops, so that building and packing are not measured.
const Input& input(Which which) {
    static Input inputs[3];
    Input& in = inputs[which];
    if (in.data.empty()) {
        in.data = which == PICTURE ? picture() : which == TEXT ? text() : file("/usr/bin/ls");
        if (in.data.empty() || pack_rnc(in.data, in.packed) != 0) return in;
        // compress2 needs room for the worst case and writes the real length back into size, to
        // which the stream is then cut.
        uLongf size = compressBound(in.data.size());
        in.zlib.resize(size);
        compress2(in.zlib.data(), &size, in.data.data(), in.data.size(), 9);
        in.zlib.resize(size);
    }
    return in;
}

// SkipWithError does not leave the calling function, so a caller must return when this is false.
bool usable(benchmark::State& state, const Input& in) {
    if (in.packed.empty()) state.SkipWithError("input not available");
    return !in.packed.empty();
}

// Speed is counted in unpacked bytes for all methods, so their figures compare directly. A ratio
// of 0.25 means packed to a quarter.
void finish(benchmark::State& state, const Input& in, size_t packed_size) {
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * in.data.size()));
    state.counters["ratio"] = static_cast<double>(packed_size) / static_cast<double>(in.data.size());
}

void rnc_separate(benchmark::State& state, Which which) {
    const Input& in = input(which);
    if (!usable(state, in)) return;
    Bytes out(in.data.size());
    for (auto _ : state) {
        uint32_t r = unpack_rnc(in.packed.data(), static_cast<uint32_t>(in.packed.size()), out.data(),
                                static_cast<uint32_t>(out.size()));
        // These two keep the compiler from dropping a call whose result and output are not read
        // inside the loop.
        benchmark::DoNotOptimize(r);
        benchmark::ClobberMemory();
    }
    // Checked once, outside the timing, on what the last round left.
    if (out != in.data) state.SkipWithError("wrong result");
    finish(state, in, in.packed.size());
}

// Each round first puts the packed file back at the buffer's start, as a
// read from disk would; that copy is part of the time.
void rnc_in_place(benchmark::State& state, Which which) {
    const Input& in = input(which);
    if (!usable(state, in)) return;
    // The unpacker is told of 256 bytes beyond the content as room to work in. The larger of the
    // two sizes is taken so that the copy below fits even where packing made the data longer.
    Bytes buffer(std::max(in.data.size() + 256, in.packed.size()));
    for (auto _ : state) {
        // The round before has written its output over the packed bytes, so without this copy the
        // next one would have no packed file to read.
        std::memcpy(buffer.data(), in.packed.data(), in.packed.size());
        uint32_t r = unpack_rnc(buffer.data(), static_cast<uint32_t>(in.packed.size()), buffer.data(),
                                static_cast<uint32_t>(in.data.size() + 256));
        benchmark::DoNotOptimize(r);
        benchmark::ClobberMemory();
    }
    // Compares the content's length alone, as the buffer is longer than that.
    if (!std::equal(in.data.begin(), in.data.end(), buffer.begin())) state.SkipWithError("wrong result");
    finish(state, in, in.packed.size());
}

void zlib_inflate(benchmark::State& state, Which which) {
    const Input& in = input(which);
    if (!usable(state, in)) return;
    Bytes out(in.data.size());
    for (auto _ : state) {
        // uncompress takes the room from size and overwrites it with the length produced, so it is
        // set anew each round.
        uLongf size = out.size();
        int r = uncompress(out.data(), &size, in.zlib.data(), in.zlib.size());
        benchmark::DoNotOptimize(r);
        benchmark::ClobberMemory();
    }
    if (out != in.data) state.SkipWithError("wrong result");
    finish(state, in, in.zlib.size());
}

BENCHMARK_CAPTURE(rnc_separate, picture, PICTURE);
BENCHMARK_CAPTURE(rnc_in_place, picture, PICTURE);
BENCHMARK_CAPTURE(zlib_inflate, picture, PICTURE);
BENCHMARK_CAPTURE(rnc_separate, text, TEXT);
BENCHMARK_CAPTURE(rnc_in_place, text, TEXT);
BENCHMARK_CAPTURE(zlib_inflate, text, TEXT);
BENCHMARK_CAPTURE(rnc_separate, binary_ls, BINARY);
BENCHMARK_CAPTURE(rnc_in_place, binary_ls, BINARY);
BENCHMARK_CAPTURE(zlib_inflate, binary_ls, BINARY);

}  // namespace
