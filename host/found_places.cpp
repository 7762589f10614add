// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/found_places.h"

#include "host/data_disk_search.h"
#include "host/files/drives.h"
#include "host/files/setting_text.h"
#include "host/files/translation.h"

namespace {

constexpr int8_t DRIVE_C = 2;

// The text with its one %s as `value`.
std::string with_value(const char* format, const std::string& value) {
    const std::string text = format;
    const size_t at = text.find("%s");
    return at == std::string::npos ? text : text.substr(0, at) + value + text.substr(at + 2);
}

}  // namespace

std::string found_places() {
    const std::string* c = drive_root(DRIVE_C);
    std::string drive = c != nullptr ? with_value(tr("C: %s"), home_shortened(*c)) : tr("no drive C:");
    if (data_disk_place().empty()) return drive;
    return with_value(tr("disk %s"), home_shortened(data_disk_place())) + ", " + drive;
}
