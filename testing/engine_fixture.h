// SPDX-License-Identifier: GPL-2.0-or-later
// A scratch world for the engine: drive A holds the installer's directory
// (with datadisk/), drive C the game in C:\KEST, the engine's own handler
// installed, and B_SCREEN and the BackBuffer owned by the test.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "state/installer_state.h"
#include "state/messages.h"
#include "engine/critical_error_handler.h"
#include "engine/install_entry.h"
#include "engine/manifest.h"
#include "engine/restore_script.h"
#include "files/file_services.h"
#include "host/screen_surface.h"
#include "host/frontend_choice.h"
#include "host/files/settings.h"
#include "host/headless/script.h"
#include "input/mouse.h"
#include "resources/resource_list.h"
#include "rnc/rnc_pack.h"
#include "screen/back_buffer.h"

// Manifest entries the tests install.
constexpr uint16_t ENTRY_RECONFIG = 2;    // plain, into the install directory
constexpr uint16_t ENTRY_MAIN = 3;        // packed, into the install directory
constexpr uint16_t ENTRY_MMULTI = 4;      // packed, DATA, two trailing blanks
constexpr uint16_t ENTRY_HSPR_TAB = 6;    // plain, DATA, not a .DAT
constexpr uint16_t ENTRY_HSPR_DAT = 7;    // plain, DATA
constexpr uint16_t ENTRY_SOUND_DAT = 12;  // plain, DATA, one trailing blank

class EngineTest : public testing::Test {
protected:
    static constexpr uint32_t GUARD = 65536;
    static constexpr uint8_t GUARD_BYTE = 0x5A;

    std::vector<uint8_t> back = std::vector<uint8_t>(SCREEN_BYTES, 0);
    std::vector<uint8_t> transfer = std::vector<uint8_t>(B_SCREEN_SIZE + GUARD, GUARD_BYTE);

    void SetUp() override {
        char pattern[] = "/tmp/kest-engine-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        previous = std::filesystem::current_path();
        std::filesystem::create_directories(root + "/run/datadisk");
        std::filesystem::create_directories(root + "/c/KEST/DATA");
        std::filesystem::create_directories(root + "/c/KEST/BACK_KES");
        std::filesystem::current_path(root + "/run");
        setenv("XDG_STATE_HOME", (root + "/state").c_str(), 1);
        host_reset();
        ASSERT_EQ(start_files(""), 0);

        reset_installer_state();
        std::strcpy(install_dir, "C:\\KEST");
        InstallState = STATE_INSTALLING;
        W_SCREEN = back.data();
        B_SCREEN = transfer.data();
        draw_target = W_SCREEN;
        set_clip_rect(0, 0, 320, 200);
        stop_mouse();
    }

    void TearDown() override {
        unsetenv("KEST_FAULTS");
        unsetenv("KEST_DRIVE_A");
        unsetenv("KEST_DRIVE_C");
        unsetenv("KEST_DRIVE_D");
        host_files_start();
        host_reset();
        std::filesystem::current_path(previous);
        std::filesystem::remove_all(root);
        W_SCREEN = nullptr;
        B_SCREEN = nullptr;
        draw_target = nullptr;
    }

    // (Re)starts the file layer with drives A and C and a fault plan; the
    // layer forgets its handler, so the engine's is installed again.
    int start_files(const std::string& faults, const std::string& extra_drive = "") {
        setenv("KEST_DRIVE_A", (root + "/run").c_str(), 1);
        setenv("KEST_DRIVE_C", (root + "/c").c_str(), 1);
        if (!extra_drive.empty()) setenv("KEST_DRIVE_D", (root + "/" + extra_drive).c_str(), 1);
        setenv("KEST_FAULTS", faults.c_str(), 1);
        int result = host_files_start();
        set_critical_error_handler(critical_error_handler);
        return result;
    }

    // Where an entry's source lies below the scratch root (the file layer
    // drops the trailing blanks of the manifest's names).
    static std::string source_file(uint16_t entry) {
        std::string path = InstallManifest[entry].source_path;
        while (!path.empty() && path.back() == ' ') path.pop_back();
        return "run/" + path;
    }

    void put(const std::string& below_root, const std::string& content) {
        std::filesystem::path path = root + "/" + below_root;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << content;
    }
    void put(const std::string& below_root, const std::vector<uint8_t>& content) {
        put(below_root, std::string(content.begin(), content.end()));
    }
    std::string content_of(const std::string& below_root) const {
        std::ifstream in(root + "/" + below_root, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    bool exists(const std::string& below_root) const { return std::filesystem::exists(root + "/" + below_root); }
    bool backup_dir_empty() const { return std::filesystem::is_empty(root + "/c/KEST/BACK_KES"); }

    // Installs one entry the way the state machine calls the engine.
    void install(uint16_t index) {
        entry_index = index;
        InstallState = STATE_INSTALLING;
        install_next_entry();
    }

    // Width in layout units of the bar of `colour` that starts at layout
    // (154, y) in a 320 x 200 image.
    static uint16_t bar_width_at(const uint8_t* image, uint16_t y, uint8_t colour) {
        const uint8_t* row = image + size_t{y / 2u} * 320;
        uint16_t pixels = 0;
        while (77 + pixels < 320 && row[77 + pixels] == colour) ++pixels;
        return static_cast<uint16_t>(pixels * 2);
    }

    // The BackBuffer of every presented frame from now on, through the host's
    // input script (a dump after each frame).
    void record_frames(int frames) {
        std::string text;
        for (int i = 0; i < frames; ++i) {
            text += "dump " + root + "/frame" + std::to_string(i) + ".raw\n";
            if (i + 1 < frames) text += "wait 1\n";
        }
        std::string error;
        ASSERT_TRUE(script_parse(text, "", error)) << error;
        script_start();
    }
    std::vector<uint8_t> frame(int i) const {
        std::string bytes = content_of("frame" + std::to_string(i) + ".raw");
        return {bytes.begin(), bytes.end()};
    }

    bool guard_intact() const {
        for (uint32_t i = B_SCREEN_SIZE; i < transfer.size(); ++i)
            if (transfer[i] != GUARD_BYTE) return false;
        return true;
    }

    static std::vector<uint8_t> pattern_bytes(uint32_t size, uint32_t seed = 1) {
        std::vector<uint8_t> bytes(size);
        uint32_t x = seed * 2654435761u + 12345;
        for (auto& b : bytes) {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            b = static_cast<uint8_t>(x);
        }
        return bytes;
    }
    static std::vector<uint8_t> packed(const std::vector<uint8_t>& data) {
        std::vector<uint8_t> out;
        EXPECT_EQ(pack_rnc(data, out), 0);
        return out;
    }

    static uint32_t open_descriptors() {
        uint32_t count = 0;
        for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) ++count;
        return count;
    }

    static std::string text(const MessagePair& pair) { return message_text(pair); }

    std::string root;
    std::filesystem::path previous;
};
