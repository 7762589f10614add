// SPDX-License-Identifier: GPL-2.0-or-later
// The restore-script reader on any bytes, DOS's wildcards on the names it
// reads, and the restore planned from it in a small game directory with a
// backup, links out of it and into it, and a file beside it: whatever the script says,
// every planned copy stays inside the game's directory, out of BACK_KES and
// off the script. A path starting with "~" stands for drive C's directory
// (the host path form), whose name changes from run to run.
#include <stdlib.h>
#include <strings.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>

#include "fuzz/host_interfaces.h"
#include "fuzz/scratch_dir.h"
#include "tools/restore/restore_plan.h"
#include "tools/restore/script_reader.h"

namespace fs = std::filesystem;

namespace {

std::string drive_c;
std::string install_dir;

void write_file(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

std::string last_name(const std::string& path) {
    const size_t last = path.find_last_of("/\\");
    return last == std::string::npos ? path : path.substr(last + 1);
}

std::string flipped_case(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
        else if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    }
    return text;
}

// A name as DOS has them (no wildcard, at most one dot) matches itself in
// any case, with any character a '?', and with any end of its base a '*'.
void check_wildcards(const std::string& name) {
    if (!dos_wildcard_match("*", name) || !dos_wildcard_match("*.*", name)) std::abort();
    if (has_wildcard(name) || name.find('.') != name.rfind('.') || name.size() > 64) return;
    if (!dos_wildcard_match(name, name) || !dos_wildcard_match(flipped_case(name), name)) std::abort();
    const size_t dot = name.find('.');
    for (size_t i = 0; i < name.size(); ++i) {
        if (i == dot) continue;
        std::string any = name;
        any[i] = '?';
        if (!dos_wildcard_match(any, name)) std::abort();
    }
    const size_t base = dot == std::string::npos ? name.size() : dot;
    for (size_t k = 0; k <= base; ++k)
        if (!dos_wildcard_match(name.substr(0, k) + "*" + name.substr(base), name)) std::abort();
}

std::string real_parent(const std::string& path) {
    char canonical[PATH_MAX];
    const std::string parent = path.substr(0, path.rfind('/'));
    return realpath(parent.c_str(), canonical) != nullptr ? std::string(canonical) : std::string();
}

void check_line(uint32_t line, uint32_t lines) {
    if (line > lines) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const fs::path c = scratch_dir() + "/c";
    const fs::path kest = c / "KEST";
    fs::create_directories(kest / "DATA");
    fs::create_directories(kest / "BACK_KES");
    fs::create_directories(c / "OUTSIDE");
    write_file(kest / "MAIN.EXE", "main");
    write_file(kest / "DATA" / "MAP01.DAT", "map");
    write_file(kest / "DATA" / "SOUND-D.TAB", "sound");
    write_file(kest / "BACK_KES" / "MAP01.DAT", "old map");
    write_file(kest / "BACK_KES" / "MAIN.EXE", "old main");
    write_file(kest / "BACK_KES" / "SOUND-D.TAB", "old sound");
    write_file(kest / "restkes.bat", "COPY C:\\KEST\\BACK_KES\\*.DAT C:\\KEST\\DATA\r\n");
    write_file(c / "OUTSIDE" / "F.DAT", "outside");
    write_file(c / "BESIDE.DAT", "beside");
    fs::create_directory_symlink("../OUTSIDE", kest / "OUT");
    fs::create_symlink("../../OUTSIDE/F.DAT", kest / "DATA" / "LINK.DAT");
    // Drive D reaches the game's directory through a link.
    const fs::path d = scratch_dir() + "/d";
    fs::create_directories(d / "GAMES");
    fs::create_directory_symlink("../../c/KEST", d / "GAMES" / "KEST");
    for (char letter = 'A'; letter <= 'Z'; ++letter) unsetenv((std::string("KEST_DRIVE_") + letter).c_str());
    setenv("KEST_DRIVE_C", c.c_str(), 1);
    setenv("KEST_DRIVE_D", d.c_str(), 1);
    unsetenv("KEST_FAULTS");
    if (host_files_start() != 0) std::abort();
    drive_c = fs::canonical(c).string();
    install_dir = fs::canonical(kest).string();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    RestoreScript script = read_restore_script(std::span(data, size));
    uint32_t lines = 1;
    for (size_t i = 0; i < size; ++i) lines += data[i] == '\n';
    for (const SkippedLine& skipped : script.skipped) {
        check_line(skipped.line, lines);
        if (skipped.why.empty()) std::abort();
    }
    uint32_t last_line = 0;
    for (CopyLine& copy : script.copies) {
        if (copy.line <= last_line || copy.line > lines) std::abort();
        last_line = copy.line;
        if (copy.source.empty() || copy.target.empty() || has_wildcard(copy.target)) std::abort();
        check_wildcards(last_name(copy.target));
        dos_wildcard_match(last_name(copy.source), last_name(copy.target));
        if (copy.source[0] == '~') copy.source = drive_c + copy.source.substr(1);
        if (copy.target[0] == '~') copy.target = drive_c + copy.target.substr(1);
    }

    const RestorePlan plan = plan_restore(install_dir, script);
    const std::string back_kes = install_dir + "/BACK_KES";
    const std::string own_script = install_dir + "/restkes.bat";
    for (const PlannedCopy& copy : plan.copies) {
        check_line(copy.line, lines);
        if (!lies_below(copy.from, install_dir) || !lies_below(copy.to, install_dir)) std::abort();
        if (!lies_below(real_parent(copy.to), install_dir) && real_parent(copy.to) != install_dir) std::abort();
        if (strncasecmp(copy.to.c_str(), back_kes.c_str(), back_kes.size()) == 0 &&
            (copy.to.size() == back_kes.size() || copy.to[back_kes.size()] == '/'))
            std::abort();
        if (strcasecmp(copy.to.c_str(), own_script.c_str()) == 0 || copy.to == copy.from) std::abort();
    }
    for (const LineProblem& failure : plan.failures) check_line(failure.line, lines);
    for (const LineProblem& note : plan.notes) check_line(note.line, lines);
    return 0;
}
