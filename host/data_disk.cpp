// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/data_disk.h"

#include <dirent.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/files/paths.h"
#include "host/files/setting_text.h"

namespace {

// Finds the directory that holds the data disk and makes it the current one. KEST_DISK decides
// alone when it is set; otherwise the current directory is kept if it holds part of a disk, and
// only then are the media roots searched, two levels deep. A search without a single result leaves
// its reason in missing_disk_line, which host_explain_missing_data_disk prints later and clears.
// So host_enter_data_disk has to run first.
bool is_directory(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The path is built from the name the lookup found, which may differ in case from the one asked
// for, such as DATA for data.
bool holds_directory(const std::string& dir, const char* name) {
    const std::string found = find_in_directory(dir, name);
    return !found.empty() && is_directory(dir + "/" + found);
}

// The directories in `dir`, in byte order of their names.
std::vector<std::string> subdirectories(const std::string& dir) {
    std::vector<std::string> out;
    DIR* d = opendir(dir.c_str());
    if (d == nullptr) return out;
    while (const dirent* e = readdir(d)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
        // For the root directory the prefix is dropped, so that its entries become /mnt and not
        // //mnt.
        const std::string path = (dir == "/" ? "" : dir) + "/" + e->d_name;
        if (is_directory(path)) out.push_back(path);
    }
    closedir(d);
    // readdir gives no fixed order; sorting makes the candidates, and the message that lists them,
    // come out the same each time.
    std::sort(out.begin(), out.end());
    return out;
}

// A path that cannot be resolved is returned as it is, so it can still be compared with the
// others.
std::string real_path(const std::string& path) {
    char buffer[PATH_MAX];
    return realpath(path.c_str(), buffer) != nullptr ? std::string(buffer) : path;
}

void add_if_data_disk(const std::string& dir, std::vector<std::string>* found, std::vector<std::string>* seen) {
    if (!holds_data_disk(dir)) return;
    const std::string real = real_path(dir);
    // The same disk can be reached by two paths, through a link or through overlapping roots. The
    // real path detects that, while the path kept in `found` is the one it was first reached by.
    if (std::find(seen->begin(), seen->end(), real) != seen->end()) return;
    seen->push_back(real);
    found->push_back(dir);
}

std::string user_name() {
    // An empty USER counts as unset, and the password database is asked instead.
    if (const char* user = std::getenv("USER"); user != nullptr && *user != '\0') return user;
    if (const passwd* pw = getpwuid(getuid()); pw != nullptr && pw->pw_name != nullptr) return pw->pw_name;
    return "";
}

// The last joint replaces the comma before the final item: A, B and C with " and " gives "A, B and
// C". One item stands alone, and no items give an empty text.
std::string listed(const std::vector<std::string>& items, const char* last_joint) {
    std::string out;
    for (size_t i = 0; i < items.size(); ++i) {
        if (i > 0) out += i + 1 == items.size() ? last_joint : ", ";
        out += items[i];
    }
    return out;
}

// Why no data disk was taken, said when the start fails for the missing files.
std::string missing_disk_line;

int refuse_disk(const char* value, const char* why) {
    std::fprintf(stderr, "%s\n", setting_refusal("KEST_DISK", value, why).c_str());
    return 2;
}

}  // namespace

bool holds_data_disk(const std::string& dir) {
    return holds_directory(dir, "data") && holds_directory(dir, "datadisk");
}

bool holds_part_of_data_disk(const std::string& dir) {
    return holds_directory(dir, "data") || holds_directory(dir, "datadisk");
}

std::vector<std::string> data_disk_candidates(std::span<const std::string> roots) {
    std::vector<std::string> found, seen;
    for (const std::string& root : roots) {
        for (const std::string& dir : subdirectories(root)) {
            add_if_data_disk(dir, &found, &seen);
            // The level below is searched even when `dir` is itself a data disk.
            for (const std::string& below : subdirectories(dir)) add_if_data_disk(below, &found, &seen);
        }
    }
    return found;
}

std::vector<std::string> media_roots() {
    std::vector<std::string> roots;
    const std::string user = user_name();
    // Without a user name, "/media/" would only repeat the general root below, so the two personal
    // roots are left out. With one, a disk at /media/me/DISK is reached from /media/me and again
    // from /media; the duplicate check in add_if_data_disk keeps the first.
    if (!user.empty()) {
        roots.push_back("/media/" + user);
        roots.push_back("/run/media/" + user);
    }
    roots.push_back("/media");
    roots.push_back("/mnt");
    return roots;
}

std::vector<std::string> searched_media_roots() {
    const char* test_roots = std::getenv("KEST_MEDIA_ROOTS");
    if (test_roots == nullptr) return media_roots();
    std::vector<std::string> roots;
    std::string list = test_roots;
    // Empty parts are skipped. For "a::b", `at` goes 0, 2, 3 and 5: it takes "a", finds nothing
    // between the colons, takes "b" and stops past the size of 4. An empty setting gives no roots
    // at all, which turns the search off.
    for (size_t at = 0; at <= list.size();) {
        size_t end = list.find(':', at);
        if (end == std::string::npos) end = list.size();
        if (end > at) roots.push_back(list.substr(at, end - at));
        at = end + 1;
    }
    return roots;
}

int host_enter_data_disk() {
    missing_disk_line.clear();
    if (const char* disk = std::getenv("KEST_DISK")) {
        // Set but empty is an error here and does not fall back to the search.
        if (*disk == '\0') return refuse_disk(disk, "no directory given");
        struct stat st;
        if (stat(disk, &st) != 0)
            return refuse_disk(disk, errno == ENOENT ? "no such directory" : std::strerror(errno));
        if (!S_ISDIR(st.st_mode)) return refuse_disk(disk, "not a directory");
        if (chdir(disk) != 0) return refuse_disk(disk, std::strerror(errno));
        return 0;
    }
    // One of the two directories is enough to stay, so an incomplete disk here is not silently
    // exchanged for another one found on the media.
    if (holds_part_of_data_disk(".")) return 0;
    const std::vector<std::string> roots = searched_media_roots();
    const std::vector<std::string> found = data_disk_candidates(roots);
    if (found.size() == 1) {
        // A failed chdir is reported at once but does not stop the start. missing_disk_line stays
        // empty then, so no second explanation follows.
        if (chdir(found[0].c_str()) == 0)
            std::fprintf(stderr, "kest-install: data disk found in %s (KEST_DISK=DIR names another)\n",
                         found[0].c_str());
        else
            std::fprintf(stderr, "kest-install: data disk found in %s, which cannot be entered (%s)\n",
                         found[0].c_str(), std::strerror(errno));
    } else if (found.empty()) {
        // With no roots searched, the message speaks of the current directory only.
        const std::string where = roots.empty() ? "" : " or under " + listed(roots, " or ");
        missing_disk_line = "kest-install: no data disk here" + where +
                            ": start the installer in the directory that holds data/ and datadisk/, "
                            "or set KEST_DISK=DIR";
    } else {
        // None of several is picked by its order; the line names them all so that KEST_DISK can
        // settle it.
        missing_disk_line = "kest-install: " + std::to_string(found.size()) + " data disks found (" +
                            listed(found, " and ") + "): set KEST_DISK=DIR to choose one";
    }
    return 0;
}

void host_explain_missing_data_disk() {
    if (!missing_disk_line.empty()) std::fprintf(stderr, "%s\n", missing_disk_line.c_str());
    // Cleared once said, so a second call prints nothing.
    missing_disk_line.clear();
}
