// SPDX-License-Identifier: GPL-2.0-or-later
// The yardstick of the installation benchmark: a plain program that writes
// the bytes an installation writes, as durably as the installer writes them.
// Each file is written whole and fsynced; a file whose name it made, and a
// directory it made, is then synced into its directory.
//
// With --as-installer it also does the two things an installation cannot
// leave out: it writes in calls of 32000 bytes, as the installer's chunk
// loop does (and nothing may be held back to write them larger), and it takes
// the SHA-256 of every byte it writes, which the install record keeps. It
// then stands for the least an installation of these bytes can cost.
//
// Reads a plan of tab-separated lines from the file named on its command line:
//   D <directory>            make the directory
//   F <source> <target>      copy the source's bytes onto the target
// Ends with 0, or 1 and a message at the first failure.
#include <fcntl.h>
#include <nettle/sha2.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr size_t INSTALLER_CHUNK = 32000;
bool as_installer = false;
volatile uint8_t digest_sink = 0;  // keeps the sums from being optimised away

std::string directory_of(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
}

bool fail(const std::string& what) {
    std::fprintf(stderr, "kest_durable_copy: %s: %s\n", what.c_str(), std::strerror(errno));
    return false;
}

bool sync_directory(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return fail(path);
    const bool synced = fsync(fd) == 0 || errno == EINVAL;
    close(fd);
    return synced || fail(path);
}

bool make_directory(const std::string& path) {
    if (mkdir(path.c_str(), 0777) != 0) return fail(path);
    return sync_directory(directory_of(path));
}

bool read_whole(const std::string& path, std::vector<char>* bytes) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return fail(path);
    struct stat info;
    if (fstat(fd, &info) != 0) {
        close(fd);
        return fail(path);
    }
    bytes->resize(static_cast<size_t>(info.st_size));
    size_t done = 0;
    while (done < bytes->size()) {
        const ssize_t got = read(fd, bytes->data() + done, bytes->size() - done);
        if (got <= 0) {
            close(fd);
            return fail(path);
        }
        done += static_cast<size_t>(got);
    }
    close(fd);
    return true;
}

bool copy_file(const std::string& source, const std::string& target, std::vector<char>* bytes) {
    if (!read_whole(source, bytes)) return false;
    int fd = open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    const bool made = fd >= 0;
    if (!made && errno == EEXIST) fd = open(target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0) return fail(target);
    sha256_ctx sum;
    sha256_init(&sum);
    size_t done = 0;
    while (done < bytes->size()) {
        const size_t asked = as_installer ? std::min(INSTALLER_CHUNK, bytes->size() - done) : bytes->size() - done;
        const ssize_t put = write(fd, bytes->data() + done, asked);
        if (put <= 0) {
            close(fd);
            return fail(target);
        }
        if (as_installer)
            sha256_update(&sum, static_cast<size_t>(put), reinterpret_cast<uint8_t*>(bytes->data() + done));
        done += static_cast<size_t>(put);
    }
    if (as_installer) {
        uint8_t digest[SHA256_DIGEST_SIZE];
        sha256_digest(&sum, sizeof digest, digest);
        digest_sink = digest_sink ^ digest[0];
    }
    if (fsync(fd) != 0) {
        close(fd);
        return fail(target);
    }
    if (close(fd) != 0) return fail(target);
    return !made || sync_directory(directory_of(target));
}

}  // namespace

int main(int argc, char** argv) {
    as_installer = argc == 3 && std::strcmp(argv[1], "--as-installer") == 0;
    if (argc != 2 && !as_installer) {
        std::fprintf(stderr, "usage: kest_durable_copy [--as-installer] PLAN\n");
        return 1;
    }
    const char* plan_file = argv[argc - 1];
    std::ifstream plan(plan_file);
    if (!plan) {
        std::fprintf(stderr, "kest_durable_copy: cannot read %s\n", plan_file);
        return 1;
    }
    std::vector<char> bytes;
    std::string line;
    while (std::getline(plan, line)) {
        const size_t first = line.find('\t');
        const size_t second = first == std::string::npos ? first : line.find('\t', first + 1);
        bool done = false;
        if (line.rfind("D\t", 0) == 0) {
            done = make_directory(line.substr(2));
        } else if (line.rfind("F\t", 0) == 0 && second != std::string::npos) {
            done = copy_file(line.substr(first + 1, second - first - 1), line.substr(second + 1), &bytes);
        } else {
            std::fprintf(stderr, "kest_durable_copy: not a line of a plan: %s\n", line.c_str());
        }
        if (!done) return 1;
    }
    return 0;
}
