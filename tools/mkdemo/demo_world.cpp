// SPDX-License-Identifier: GPL-2.0-or-later
#include "tools/mkdemo/demo_world.h"

#include <string>
#include <vector>

#include "tools/mkdemo/data_disk.h"
#include "tools/mkdemo/original_game.h"
#include "tools/mkdemo/preview.h"
#include "tools/mkdemo/screen_files.h"
#include "tools/mkdemo/world_files.h"

namespace {

// When pack_shorter returns false nothing is written, and the caller gets the same false as for a
// failed write. There is no fallback to storing the file plain.
bool write_maybe_packed(const std::string& path, const Bytes& content, bool packed) {
    if (!packed) return write_host_file(path, content);
    std::vector<uint8_t> stored;
    return pack_shorter(content, stored) && write_host_file(path, stored);
}

bool write_screen_files(const std::string& data_dir, const ScreenFiles& files) {
    // The picture and the pointer data are stored packed, so every start of
    // the installer goes through the loader's in-place unpacking.
    return make_host_directories(data_dir) && write_host_file(data_dir + "/mpalette.dat", files.palette) &&
           write_maybe_packed(data_dir + "/mpointer.dat", files.pointer_data, true) &&
           write_host_file(data_dir + "/mpointer.tab", files.pointer_table) &&
           write_maybe_packed(data_dir + "/mtit.dat", files.title, true);
}

bool write_data_disk(const std::string& datadisk_dir) {
    if (!make_host_directories(datadisk_dir)) return false;
    // Stored under disk_name, so the lower-case spellings reach the host; the first failure ends
    // the loop and leaves the earlier files in place.
    for (const DemoFile& file : data_disk_files(DEMO_SEED)) {
        if (!write_maybe_packed(datadisk_dir + "/" + file.disk_name, file.content, file.packed)) {
            return false;
        }
    }
    return true;
}

bool write_original_game(const std::string& install_dir) {
    // Creates DATA up front because some names carry that directory, as in "DATA/MAP01.DAT".
    if (!make_host_directories(install_dir + "/DATA")) return false;
    for (const DemoFile& file : original_game_files(DEMO_SEED)) {
        // The packed flag is not consulted: an installed game holds its files unpacked.
        if (!write_host_file(install_dir + "/" + file.disk_name, file.content)) return false;
    }
    return true;
}

}  // namespace

int make_demo_world(const char* dir) {
    const std::string root(dir);
    // Built once and used twice, so the preview shows the very picture and palette that go to the
    // disk.
    const ScreenFiles screen = build_screen_files(DEMO_SEED);
    // The chain runs left to right and stops at the first failure. Each tree must be made fresh
    // before it is filled, since doing that later would discard the files just written.
    const bool ok = fresh_host_directory(root + "/disk") && write_screen_files(root + "/disk/data", screen) &&
                    write_data_disk(root + "/disk/datadisk") && fresh_host_directory(root + "/c/KEST") &&
                    write_original_game(root + "/c/KEST") && write_preview(root + "/preview.png", screen);
    return ok ? 0 : -1;
}
