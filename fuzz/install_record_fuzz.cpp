// SPDX-License-Identifier: GPL-2.0-or-later
// The reader of the installer's record of added files on any bytes. A record
// it takes, written out again line by line as the installer writes it (the
// sums too), reads back the same; the file name made from its directory is one plain name.
#include <cstdlib>
#include <span>
#include <string>

#include "fuzz/host_interfaces.h"

namespace {

std::span<const uint8_t> bytes_of(const std::string& text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

bool plain_file_name(const std::string& name) {
    if (name.empty() || name[0] == '.' || !name.ends_with(".record")) return false;
    for (char c : name) {
        const bool safe = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                          c == '-' || c == '_';
        if (!safe) return false;
    }
    return name.size() <= 64;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Record record;
    std::string problem;
    if (!parse_record(std::span(data, size), &record, &problem)) {
        if (problem.empty()) std::abort();
        const std::string text(reinterpret_cast<const char*>(data), size);
        if (!plain_file_name(record_file_name(text))) std::abort();
        return 0;
    }
    if (record.dir.empty() || record.dir[0] != '/' || !record_can_hold(record.dir)) std::abort();
    if (!plain_file_name(record_file_name(record.dir))) std::abort();

    std::string again = record_header(record.dir);
    for (const auto& [name, added] : record.added) {
        if (!record_can_hold(name)) std::abort();
        again += record_line(name, added);
    }
    for (const auto& [name, sum] : record.installed) {
        if (!record.added.contains(name) || !is_sha256_text(sum.sha256)) std::abort();
        again += record_sum_line("installed", name, sum);
    }
    for (const auto& [name, sum] : record.saved) {
        if (!record.added.contains(name) || !is_sha256_text(sum.sha256)) std::abort();
        again += record_sum_line("saved", name, sum);
    }
    Record reread;
    if (!parse_record(bytes_of(again), &reread, &problem)) std::abort();
    if (reread.dir != record.dir || reread.added != record.added || reread.installed != record.installed ||
        reread.saved != record.saved)
        std::abort();
    return 0;
}
