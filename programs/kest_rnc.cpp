// SPDX-License-Identifier: GPL-2.0-or-later
// kest-rnc: packs, unpacks and describes RNC method-1 files.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <span>
#include <string>
#include <vector>

#include "host/files/formatted.h"
#include "host/files/translation.h"
#include "programs/program_options.h"
#include "rnc/rnc.h"
#include "rnc/rnc_pack.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Returns the exit status 1, so each failing path can be written as return fail(...).
int fail(const std::string& message) {
    std::fprintf(stderr, tr("kest-rnc: %s\n"), message.c_str());
    return 1;
}

// "cannot read PATH: the system's reason", for a failure that set errno;
// `what` is the message with the path's place.
std::string cannot(const char* what, const char* path, int error) {
    // The error number is a parameter rather than errno itself, because calls made since the
    // failure may have changed errno.
    return formatted(what, path) + ": " + std::strerror(error);
}

// 0, or the errno of the failure.
int read_whole(const char* path, Bytes& out) {
    // On Linux a directory can be opened this way and fails only at the first fread, so the check
    // after the loop is needed as well as this one.
    std::FILE* f = std::fopen(path, "rb");
    if (!f) return errno;
    out.clear();
    uint8_t block[65536];
    size_t got;
    while ((got = std::fread(block, 1, sizeof block, f)) > 0) out.insert(out.end(), block, block + got);
    // fread returns 0 both at the end of the file and on an error; ferror tells them apart. EIO
    // stands in when errno is 0, as returning 0 would mean success. Worked out before fclose,
    // which may change errno.
    const int error = std::ferror(f) ? (errno != 0 ? errno : EIO) : 0;
    std::fclose(f);  // NOLINT(cert-err33-c): read only, nothing to lose
    return error;
}

// 0, or the errno of the failure.
int write_whole(const char* path, std::span<const uint8_t> data) {
    // Opening with "wb" empties an existing file at once, so callers come here only when the
    // complete result is in memory.
    std::FILE* f = std::fopen(path, "wb");
    if (!f) return errno;
    int error = std::fwrite(data.data(), 1, data.size(), f) == data.size() ? 0 : (errno != 0 ? errno : EIO);
    // The last buffered bytes may reach the file only in fclose, so its failure is a write failure
    // too. It is called in either case, and an earlier error is kept over its own.
    if (std::fclose(f) != 0 && error == 0) error = errno != 0 ? errno : EIO;
    return error;
}

// A null data means there was no memory; data present with unpacked false means the packed data
// are malformed. The check flags start false and turn true only when a comparison was made and
// held.
struct Unpacked {
    RncHeader header{};
    std::unique_ptr<uint8_t[]> data;
    bool unpacked = false;  // false: malformed, or no memory for it
    bool unpacked_crc_ok = false;
    bool packed_crc_ok = false;
};

// The caller has made sure the file has a header.
Unpacked unpack_file(const Bytes& file) {
    Unpacked u;
    // The result can be ignored and the size cast, because load_packed has already accepted this
    // header and refused files over UINT32_MAX bytes.
    read_rnc_header(file.data(), static_cast<uint32_t>(file.size()), &u.header);
    // Added in 64 bits: in 32, a packed_size close to 4294967295 would wrap round to a small end
    // and pass the test below.
    uint64_t packed_end = uint64_t{RNC_HEADER_SIZE} + u.header.packed_size;
    if (packed_end <= file.size()) {
        std::span<const uint8_t> packed(file.data() + RNC_HEADER_SIZE, u.header.packed_size);
        u.packed_crc_ok = rnc_crc(packed) == u.header.packed_crc;
    }
    // The size comes from the file and may be huge, so nothrow turns a failed allocation into a
    // null pointer that callers report. The sum is made in size_t: with a 64-bit size_t,
    // 4294967295 + 1 does not wrap to 0.
    u.data.reset(new (std::nothrow) uint8_t[u.header.unpacked_size + size_t{1}]);
    if (!u.data) return u;
    uint32_t result = unpack_rnc(file.data(), static_cast<uint32_t>(file.size()), u.data.get(),
                                 u.header.unpacked_size);
    // The second test matters when the header itself claims a size equal to RNC_FAILED: a failure
    // would then match the expected size.
    u.unpacked = result == u.header.unpacked_size && result != RNC_FAILED;
    if (u.unpacked) {
        // Computed only after a full unpack, since new leaves the buffer uninitialised and a
        // failed run may not have filled it.
        u.unpacked_crc_ok = rnc_crc(std::span(u.data.get(), u.header.unpacked_size)) == u.header.unpacked_crc;
    }
    return u;
}

// Fills file and returns true, or sets error and returns false; printing is left to the caller.
bool load_packed(const char* path, Bytes& file, std::string& error) {
    if (const int failed = read_whole(path, file)) {
        error = cannot(tr("cannot read %s"), path, failed);
        return false;
    }
    RncHeader header;
    // The size is tested first because the cast would cut it: 4294967296 bytes would be passed on
    // as 0.
    if (file.size() > UINT32_MAX || !read_rnc_header(file.data(), static_cast<uint32_t>(file.size()), &header)) {
        error = formatted(tr("%s is not an RNC method-1 file"), path);
        return false;
    }
    return true;
}

// The input is read whole and packed before OUT is opened, so input that cannot be packed leaves
// an existing OUT as it was, and IN and OUT may be the same file.
int pack(const char* in, const char* out) {
    Bytes data;
    if (const int failed = read_whole(in, data)) return fail(cannot(tr("cannot read %s"), in, failed));
    Bytes file;
    if (pack_rnc(data, file) != 0) {
        return fail(formatted(tr("%s cannot be packed for in-place unpacking (leeway over 255)"), in));
    }
    if (const int failed = write_whole(out, file)) return fail(cannot(tr("cannot write %s"), out, failed));
    return 0;
}

// Refuses damaged files: both check values must hold.
int unpack(const char* in, const char* out) {
    Bytes file;
    std::string error;
    if (!load_packed(in, file, error)) return fail(error);
    Unpacked u = unpack_file(file);
    // Memory comes first, as without a buffer the later flags say nothing about the file. The
    // packed check value precedes the malformed test, so damage in the file is named as the cause
    // rather than its effect on unpacking.
    if (!u.data) return fail(formatted(tr("not enough memory to unpack %s"), in));
    if (!u.packed_crc_ok) return fail(formatted(tr("%s: packed data do not match their check value"), in));
    if (!u.unpacked) return fail(formatted(tr("%s: packed data are malformed"), in));
    if (!u.unpacked_crc_ok) return fail(formatted(tr("%s: unpacked data do not match their check value"), in));
    if (const int failed = write_whole(out, std::span(u.data.get(), u.header.unpacked_size))) {
        return fail(cannot(tr("cannot write %s"), out, failed));
    }
    return 0;
}

// A check value is "ok" only when the data it covers are there (and, for
// the unpacked one, unpack); a malformed file is described, then refused.
int info(const char* path) {
    Bytes file;
    std::string error;
    if (!load_packed(path, file, error)) return fail(error);
    Unpacked u = unpack_file(file);
    const RncHeader& h = u.header;
    // A stored chunk count of 0 is shown as 256; other counts are shown as they stand.
    std::printf("method 1\nunpacked %u\npacked %u\nleeway %u\nchunks %u\n", h.unpacked_size, h.packed_size,
                h.leeway, h.chunk_count == 0 ? 256u : h.chunk_count);
    // "bad" also covers data that could not be unpacked at all. A mismatch alone does not change
    // the exit status: a file that unpacks ends with 0 even when a line says "bad".
    std::printf("crc-unpacked %04X %s\n", h.unpacked_crc, u.unpacked_crc_ok ? "ok" : "bad");
    std::printf("crc-packed %04X %s\n", h.packed_crc, u.packed_crc_ok ? "ok" : "bad");
    // Pushes the description out before fail writes to stderr, which keeps the two in order when
    // both go to the same place.
    std::fflush(stdout);
    if (!u.data) return fail(formatted(tr("not enough memory to unpack %s"), path));
    if (!u.unpacked) return fail(formatted(tr("%s: packed data are malformed"), path));
    return 0;
}

const char* usage_text() {
    return tr(
        "usage: kest-rnc pack IN OUT      packs IN into OUT (RNC method 1)\n"
        "       kest-rnc unpack IN OUT    unpacks IN into OUT, both check values holding\n"
        "       kest-rnc info FILE        describes the header and the check values of FILE\n"
        "       kest-rnc --help | --version\n");
}

// The short form for a wrong command line, on stderr with status 1; usage_text is the full text
// handed to answer_standard_option.
int usage() { return fail(tr("usage: kest-rnc pack IN OUT | unpack IN OUT | info FILE (see --help)")); }

}  // namespace

int main(int argc, char** argv) {
    start_translation();
    if (int status = answer_standard_option(argc, argv, "kest-rnc", usage_text()); status >= 0) return status;
    // The count must match exactly, so a command with an operand missing or one too many falls
    // through to usage, like an unknown command.
    if (argc == 4 && std::strcmp(argv[1], "pack") == 0) return pack(argv[2], argv[3]);
    if (argc == 4 && std::strcmp(argv[1], "unpack") == 0) return unpack(argv[2], argv[3]);
    if (argc == 3 && std::strcmp(argv[1], "info") == 0) return info(argv[2]);
    return usage();
}
