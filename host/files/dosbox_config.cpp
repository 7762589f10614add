// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/files/dosbox_config.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "host/files/dosbox_mounts.h"
#include "host/files/program_name.h"
#include "host/files/absolute_path.h"
#include "host/files/formatted.h"
#include "host/files/translation.h"

namespace {

// The names in `dir` that start with `prefix` and end with `suffix`, in byte order.
std::vector<std::string> matching(const std::string& dir, const std::string& prefix, const std::string& suffix) {
    std::vector<std::string> names;
    DIR* d = opendir(dir.c_str());
    // A directory that cannot be opened counts as one without matches.
    if (d == nullptr) return names;
    while (const dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        // The length test keeps prefix and suffix from sharing characters, and keeps the
        // subtraction in the suffix test from wrapping below zero for a short name.
        if (name.size() >= prefix.size() + suffix.size() && name.compare(0, prefix.size(), prefix) == 0 &&
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
            names.push_back(dir + "/" + name);
    }
    closedir(d);
    std::sort(names.begin(), names.end());
    return names;
}

bool is_regular_file(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Looser than is_regular_file: a pipe or device passes too, so it stays in the list and read_conf
// can give the reason it is skipped.
bool is_file(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool is_directory(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The whole file, at most DOSBOX_CONF_MAX_BYTES; false with the reason. A
// pipe or a device is no configuration file and is not waited on.
bool read_conf(const std::string& path, std::string* text, std::string* why) {
    // O_NONBLOCK lets the open of a pipe return although nobody writes to it, and O_NOCTTY keeps a
    // terminal from becoming the controlling one. The type is checked only afterwards.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        *why = std::strerror(errno);
        return false;
    }
    struct stat st;
    // Asked of the open descriptor, so that the type and size belong to the very file that is
    // read.
    bool ok = fstat(fd, &st) == 0;
    if (!ok) *why = std::strerror(errno);
    if (ok && !S_ISREG(st.st_mode)) {
        *why = tr("not a regular file");
        ok = false;
    }
    if (ok && static_cast<uint64_t>(st.st_size) > DOSBOX_CONF_MAX_BYTES) {
        *why = tr("larger than 1 MiB");
        ok = false;
    }
    text->clear();
    char block[65536];
    // Ends at the end of the file, on an error, or once the limit is passed. After a failure
    // `text` may hold part of the file, so the caller must go by the result.
    while (ok) {
        const ssize_t got = read(fd, block, sizeof block);
        if (got == 0) break;
        if (got < 0) {
            // A signal interrupted the read before any data came; the file is still good.
            if (errno == EINTR) continue;
            *why = std::strerror(errno);
            ok = false;
            break;
        }
        text->append(block, static_cast<size_t>(got));
        if (text->size() > DOSBOX_CONF_MAX_BYTES) {  // it grew while it was read
            *why = tr("larger than 1 MiB");
            ok = false;
        }
    }
    close(fd);
    return ok;
}

// "dosbox.conf" gives ".", "/dosbox.conf" gives "/" and "/a/dosbox.conf" gives "/a".
std::string directory_of(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

std::vector<std::string> dosbox_config_files(const std::string& current_dir, const std::string& home,
                                             const std::string& config_home) {
    // The order is the order of precedence: dosbox_drives and dosbox_floppy_images go through the
    // files from the front and keep the first usable mount of a letter.
    std::vector<std::string> candidates = {current_dir + "/dosbox-staging.conf", current_dir + "/dosbox.conf"};
    if (!config_home.empty()) candidates.push_back(config_home + "/dosbox/dosbox-staging.conf");
    if (!home.empty()) {
        candidates.push_back(home + "/.dosbox/dosbox-staging.conf");
        candidates.push_back(home + "/.var/app/io.github.dosbox-staging/config/dosbox/dosbox-staging.conf");
    }
    if (!config_home.empty()) {
        const std::string x = config_home + "/dosbox-x";
        candidates.push_back(x + "/dosbox-x.conf");
        candidates.push_back(x + "/dosbox.conf");
        for (std::string& path : matching(x, "dosbox-x-", ".conf")) candidates.push_back(std::move(path));
    }
    if (!home.empty())
        for (std::string& path : matching(home + "/.dosbox", "dosbox-", ".conf"))
            candidates.push_back(std::move(path));
    std::vector<std::string> files;
    for (std::string& path : candidates) {
        // Made absolute before the comparison, so that one path spelled in two ways is listed
        // once. Repeats do occur: ".dosbox/dosbox-staging.conf" is named above and also fits the
        // "dosbox-" pattern. The first place in the list is the one kept.
        path = absolute_host_path(path);
        if (is_file(path) && std::find(files.begin(), files.end(), path) == files.end()) files.push_back(path);
    }
    return files;
}

// Plays the mounts of all the files in turn onto one table of drives. If the first file mounts C
// on "/a" and the second on "/b", "/a" stays; if the second unmounts C before its own mount, "/b"
// takes its place.
DosboxDrives dosbox_drives(const std::vector<std::string>& files, const std::string& home,
                           const std::array<bool, DRIVE_COUNT>& skip) {
    DosboxDrives drives;
    for (const std::string& file : files) {
        std::string text, why;
        std::vector<DosboxMount> mounts;
        // A file that fails to read or parse is left out as a whole, and the next one is still
        // tried.
        if (!read_conf(file, &text, &why) || !dosbox_mounts_parse(text, directory_of(file), home, &mounts, &why)) {
            std::fprintf(stderr, tr("%s: %s: skipped (%s)\n"), program_name(), file.c_str(), why.c_str());
            continue;
        }
        for (const DosboxMount& m : mounts) {
            if (m.image) continue;  // an image is no directory to stand for a drive
            // The index counts from A, so 'C' becomes 2.
            const uint8_t drive = static_cast<uint8_t>(m.letter - 'A');
            // A skipped drive takes neither mounts nor unmounts and stays empty in the result.
            if (skip[drive]) continue;
            if (m.unmount) {
                // Frees the letter for a later mount, in this file or a following one.
                drives[drive].reset();
                continue;
            }
            if (drives[drive]) continue;  // DOSBox refuses a second mount of a letter
            const std::string directory = absolute_host_path(m.path);
            // A mount whose directory is not there leaves the letter free, so a later mount can
            // still fill it. The file and line are stored with the directory to record where the
            // drive came from.
            if (is_directory(directory)) {
                drives[drive] = DosboxDrive{directory, file, m.line};
            } else {
                std::fprintf(stderr, tr("%s: %s, line %u: drive %c: is no directory (%s), passed by\n"),
                             program_name(), file.c_str(), m.line, m.letter, directory.c_str());
            }
        }
    }
    return drives;
}

// Follows the same first-mount rule as dosbox_drives, but for the image mounts that one passes
// over, and only for the letters A and B.
std::vector<DosboxDrive> dosbox_floppy_images(const std::vector<std::string>& files, const std::string& home) {
    std::array<std::optional<DosboxDrive>, 2> floppies;
    for (const std::string& file : files) {
        std::string text, why;
        std::vector<DosboxMount> mounts;
        // A file that cannot be read was said when the drives were read.
        if (!read_conf(file, &text, &why) || !dosbox_mounts_parse(text, directory_of(file), home, &mounts, &why))
            continue;
        for (const DosboxMount& m : mounts) {
            if (!m.image || (m.letter != 'A' && m.letter != 'B')) continue;
            // A reference into the table, so the reset and the assignment below change the slot
            // itself: 0 for A, 1 for B.
            std::optional<DosboxDrive>& floppy = floppies[m.letter - 'A'];
            if (m.unmount) {
                floppy.reset();
                continue;
            }
            const std::string path = absolute_host_path(m.path);
            // Only a regular file can fill the slot; otherwise it stays open for a later image,
            // without a message.
            if (!floppy && is_regular_file(path)) floppy = DosboxDrive{path, file, m.line};
        }
    }
    // A's image comes before B's whichever was mounted first. An empty slot leaves no gap, so a
    // single entry may be B's.
    std::vector<DosboxDrive> images;
    for (const std::optional<DosboxDrive>& floppy : floppies)
        if (floppy) images.push_back(*floppy);
    return images;
}
