// SPDX-License-Identifier: GPL-2.0-or-later
#include "tools/check/disk_check.h"

#include <cstdio>
#include <set>
#include <vector>

#include "engine/manifest.h"
#include "host/files/directories.h"
#include "host/record/record_file.h"
#include "rnc/rnc.h"
#include "rnc/rnc_pack.h"
#include "tools/check/run_entries.h"
#include "tools/restore/file_bytes.h"
#include "host/files/formatted.h"
#include "host/files/translation.h"

namespace {

// The data disk's part: each source once, as the manifest names it.
uint32_t check_sources(uint32_t* checked) {
    // Several entries may name the same source; the set keeps it from being read, counted and
    // reported again.
    std::set<std::string> seen;
    uint32_t bad = 0;
    for (const InstallEntry& entry : InstallManifest) {
        if (is_end_marker(entry) || is_directory_entry(entry)) continue;
        const std::string source = trimmed_text(entry.source_path);
        if (!seen.insert(source).second) continue;
        // Counted before it is looked at, so a missing source is part of the total as well as of
        // the bad ones.
        ++*checked;
        std::string problem;
        std::string found;
        std::vector<uint8_t> stored;
        // The kind is settled before the contents are read, so a directory in a file's place is
        // named as such and not as a read failure.
        if (!host_locate(source.c_str(), &found) || host_kind(found) == HOST_MISSING) problem = tr("missing");
        else if (host_kind(found) != HOST_FILE) problem = tr("not a plain file");
        else if (!read_whole_file(source, &stored)) problem = tr("cannot be read");
        else problem = stored_file_problem(stored, entry.packed == 1);
        if (problem.empty()) continue;
        ++bad;
        std::printf("%s: %s\n", source.c_str(), problem.c_str());
    }
    return bad;
}

// The installed part: every file of the run against the data disk's bytes.
// 1 when anything differs; nothing is said of a directory the data disk was
// never installed in.
int check_installed(const std::string& install_path, const std::string& host_dir, bool french) {
    const std::vector<RunEntry> entries = run_entries(french);
    uint32_t same = 0;
    uint32_t files = 0;
    std::vector<std::string> lines;
    for (const RunEntry& run_entry : entries) {
        const InstallEntry& entry = *run_entry.entry;
        if (is_directory_entry(entry)) continue;
        ++files;
        const std::string shown = install_path + "\\" + run_entry.destination;
        std::string path;
        // The manifest's destination is put in host form and located under the directory; anything
        // there but a plain file counts as not installed.
        if (!host_locate((host_dir + "/" + host_form(run_entry.destination)).c_str(), &path) ||
            host_kind(path) != HOST_FILE) {
            // The lines are held back, not printed, because only the final count of matching files
            // tells whether they should be shown at all.
            lines.push_back(formatted(tr("%s: not installed"), shown.c_str()));
            continue;
        }
        std::vector<uint8_t> disk_version;
        std::vector<uint8_t> installed;
        // The comparison is with the bytes an installation would write, so a packed source is
        // unpacked first. If that fails, the installed file cannot be judged and counts as not
        // matching.
        if (!installed_form(trimmed_text(entry.source_path), entry.packed == 1, &disk_version)) {
            lines.push_back(formatted(tr("%s: not checked, the data disk's file is bad"), shown.c_str()));
        } else if (!read_whole_file(path, &installed)) {
            lines.push_back(formatted(tr("%s: cannot be read"), shown.c_str()));
        } else if (installed != disk_version) {
            lines.push_back(formatted(tr("%s: differs from the data disk's"), shown.c_str()));
        } else {
            ++same;
        }
    }
    // Files of the same names may belong to the game itself. If none of them equals the data
    // disk's, the held lines are dropped and the status is 0; one match among 67 is enough to have
    // the other 66 reported.
    if (same == 0) {
        std::printf(tr("installed files: the data disk is not installed in %s\n"), install_path.c_str());
        return 0;
    }
    for (const std::string& line : lines) std::printf("%s\n", line.c_str());
    if (lines.empty()) {
        std::printf(tr("installed files: all %u in %s as on the data disk\n"), files, install_path.c_str());
        return 0;
    }
    // A file either adds to `same` or leaves one line, so the number of lines is the number of
    // files that differ.
    const auto differ = static_cast<uint32_t>(lines.size());
    std::printf(trn("installed files: %u file of %u in %s not as on the data disk\n",
                    "installed files: %u files of %u in %s not as on the data disk\n", differ),
                differ, files, install_path.c_str());
    return 1;
}

}  // namespace

std::string stored_file_problem(std::span<const uint8_t> stored, bool packed) {
    if (!packed) return {};
    const auto size = static_cast<uint32_t>(stored.size());
    RncHeader header{};
    if (!read_rnc_header(stored.data(), size, &header)) return tr("not a packed file (no RNC method-1 header)");
    // The sum is made in 64 bits so that a packed size near the 32-bit limit cannot wrap round to
    // a small number and match by chance. Both values are unsigned long long to suit %llu.
    if (const unsigned long long said = uint64_t{header.packed_size} + RNC_HEADER_SIZE; said != size) {
        const unsigned long long held = size;
        return formatted(tr("holds %llu bytes, its header says %llu"), held, said);
    }
    // Tested before unpacking, so that changed packed bytes are reported as such and not as an
    // unpacking failure.
    if (rnc_crc(stored.subspan(RNC_HEADER_SIZE)) != header.packed_crc)
        return tr("packed data do not match their check value");
    // The header's leeway is room beyond the unpacked size for the unpacker to work in. The result
    // must still be exactly the unpacked size.
    std::vector<uint8_t> unpacked(size_t{header.unpacked_size} + header.leeway);
    const uint32_t got = unpack_rnc(stored.data(), size, unpacked.data(), static_cast<uint32_t>(unpacked.size()));
    if (got == RNC_FAILED || got != header.unpacked_size)
        return formatted(tr("does not unpack to the %u bytes its header says"), unsigned{header.unpacked_size});
    // Only the bytes unpacked are summed; the leeway after them is no part of the file.
    if (rnc_crc(std::span(unpacked.data(), got)) != header.unpacked_crc)
        return tr("unpacked data do not match their check value");
    return {};
}

int verify_installation(const std::string& install_path, bool french) {
    uint32_t checked = 0;
    // A bad data disk does not end the check: the installed files are still compared, and either
    // part can set the status to 1.
    const uint32_t bad = check_sources(&checked);
    if (bad == 0) std::printf(tr("data disk: all %u files sound\n"), checked);
    else std::printf(trn("data disk: %u file of %u bad\n", "data disk: %u files of %u bad\n", bad), bad, checked);
    std::string host_dir;
    int status = bad == 0 ? 0 : 1;
    if (install_dir_host_path(install_path.c_str(), &host_dir)) {
        if (check_installed(install_path, host_dir, french) != 0) status = 1;
    } else {
        // A missing directory leaves the status as the data disk's part set it.
        std::printf(tr("installed files: no directory %s, nothing installed to check\n"), install_path.c_str());
    }
    return status;
}
