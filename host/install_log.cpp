// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/install_log.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "host/files/paths.h"
#include "host/frontend.h"
#include "host/record/record_file.h"
#include "host/run_account.h"
#include "kest_version.h"
#include "host/files/formatted.h"
#include "host/files/translation.h"

namespace {

constexpr int KEPT_RUNS = 5;

std::FILE* log_file = nullptr;
bool given_up = false;
std::string path;

bool make_directories(const std::string& dir) {
    for (size_t at = 1; at <= dir.size(); ++at) {
        if (at < dir.size() && dir[at] != '/') continue;
        if (mkdir(dir.substr(0, at).c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    return true;
}

void give_up(const std::string& why) {
    given_up = true;
    std::fprintf(stderr, tr("kest-install: no install log is kept (%s)\n"), why.c_str());
}

// Opens a fresh log on the first step, the older ones moved one place on.
bool ready() {
    if (log_file != nullptr) return true;
    if (given_up) return false;
    std::string dir;
    std::string problem;
    if (!record_directory(&dir, &problem)) {
        give_up(problem);
        return false;
    }
    // What follows makes and renames names outside the file layer.
    forget_listings();
    if (!make_directories(dir)) {
        give_up(dir + ": " + std::strerror(errno));
        return false;
    }
    const std::string base = dir + "/install.log";
    for (int i = KEPT_RUNS - 1; i >= 1; --i) {
        const std::string older = base + (i == 1 ? "" : "." + std::to_string(i - 1));
        std::rename(older.c_str(), (base + "." + std::to_string(i)).c_str());  // NOLINT(cert-err33-c): may be none
    }
    log_file = std::fopen(base.c_str(), "w");
    if (log_file == nullptr) {
        give_up(base + ": " + std::strerror(errno));
        return false;
    }
    // A line reaches the file as it is written: a run that is killed keeps its log.
    setvbuf(log_file, nullptr, _IOLBF, 0);  // NOLINT(cert-err33-c)
    path = base;
    char cwd[PATH_MAX];
    if (getcwd(cwd, sizeof cwd) == nullptr) std::snprintf(cwd, sizeof cwd, "?");
    const std::time_t now = std::time(nullptr);
    char when[64];
    std::tm utc{};
    gmtime_r(&now, &utc);
    if (std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S UTC", &utc) == 0) when[0] = '\0';
    // NOLINTNEXTLINE(cert-err33-c): a line the log cannot take is lost, the run goes on
    std::fprintf(log_file, tr("kest-install %s, %s host, started %s in %s\n"), kest_version, frontend->name, when,
                 cwd);
    return true;
}

void put(const std::string& line) {
    if (ready()) std::fprintf(log_file, "%s\n", line.c_str());  // NOLINT(cert-err33-c): as above
}

}  // namespace

void install_log_step_begun() {
    if (const std::string& report = run_account_report(); !report.empty()) put(report);
}

void install_log_step_ended() {
    if (const FinishedEntry* entry = run_account_finished())
        put("[" + std::to_string(entry->done) + "/" + std::to_string(entry->total) + "] " + entry->name + " " +
            entry->action);
}

void install_log_finish() {
    if (!run_account_loop_reached()) return;
    for (const std::string& line : run_account_summary()) put(line);
    if (log_file != nullptr) std::fclose(log_file);  // NOLINT(cert-err33-c): line buffered, every line is out
    log_file = nullptr;
}

const std::string& install_log_path() { return path; }

void install_log_reset() {
    if (log_file != nullptr) std::fclose(log_file);  // NOLINT(cert-err33-c): line buffered, every line is out
    log_file = nullptr;
    given_up = false;
    path.clear();
}
