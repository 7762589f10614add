// SPDX-License-Identifier: GPL-2.0-or-later
// A scratch world for the file layer's tests: a temporary directory with a
// drive C: below it, the process inside it, and helpers to lay out files.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "files/file_services.h"
#include "host/files/settings.h"

// The scratch root of the test that runs, until its TearDown removes it. A
// death test's child runs SetUp again and ends inside the test by exit():
// the function given to atexit then removes the child's root.
inline char files_scratch_root[64] = "";

inline void remove_files_scratch_root() {
    std::error_code ignored;
    if (files_scratch_root[0] != '\0') std::filesystem::remove_all(files_scratch_root, ignored);
}

class FilesFixture : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/kest-files-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        static const bool removed_at_exit = std::atexit(remove_files_scratch_root) == 0;
        (void)removed_at_exit;
        std::snprintf(files_scratch_root, sizeof files_scratch_root, "%s", pattern);
        previous = std::filesystem::current_path();
        // A home of its own: the user's DOSBox configuration would map drives.
        const char* home = std::getenv("HOME");
        previous_home = home != nullptr ? home : "";
        setenv("HOME", (root + "/home").c_str(), 1);
        unsetenv("XDG_CONFIG_HOME");
        clear_settings();
        std::filesystem::create_directories(root + "/dos");
        std::filesystem::create_directories(root + "/run");
        std::filesystem::current_path(root + "/run");
        map_drive('C', "dos");
        ASSERT_EQ(host_files_start(), 0);
    }

    void TearDown() override {
        clear_settings();
        host_files_start();
        std::filesystem::current_path(previous);
        setenv("HOME", previous_home.c_str(), 1);
        std::filesystem::remove_all(root);
        files_scratch_root[0] = '\0';
    }

    static void clear_settings() {
        for (char letter = 'A'; letter <= 'Z'; ++letter) {
            unsetenv((std::string("KEST_DRIVE_") + letter).c_str());
        }
        unsetenv("KEST_FAULTS");
    }

    void map_drive(char letter, const std::string& below_root) {
        setenv((std::string("KEST_DRIVE_") + letter).c_str(), (root + "/" + below_root).c_str(), 1);
    }

    // Starts the layer again with a fault plan.
    int start_with_faults(const std::string& plan) {
        setenv("KEST_FAULTS", plan.c_str(), 1);
        return host_files_start();
    }

    // A file below the scratch root, directories made as needed.
    void put(const std::string& below_root, const std::string& content) {
        std::filesystem::path path = root + "/" + below_root;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << content;
    }

    std::string content_of(const std::string& below_root) {
        std::ifstream in(root + "/" + below_root, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    bool exists(const std::string& below_root) { return std::filesystem::exists(root + "/" + below_root); }

    // Reads a whole file through the layer; "<missing>" when it does not open.
    static std::string read_through_layer(const char* path) {
        FileHandle handle = open_file(path, OPEN_EXISTING);
        if (handle <= 0) return "<missing>";
        std::string text;
        char buffer[256];
        int32_t got;
        while ((got = read_file(handle, buffer, sizeof buffer)) > 0) text.append(buffer, got);
        close_file(handle);
        return text;
    }

    std::string root;
    std::filesystem::path previous;
    std::string previous_home;
};

// Records every call of the critical-error handler and answers as told.
struct CriticalCall {
    uint16_t device_word;
    uint16_t error_code;
};

inline std::vector<CriticalCall> critical_calls;
inline std::vector<CriticalErrorAnswer> critical_answers;  // taken in order; ignore when none is left

inline CriticalErrorAnswer recording_handler(uint16_t device_word, uint16_t error_code, const void*) {
    critical_calls.push_back({device_word, error_code});
    if (critical_answers.empty()) return CRITICAL_IGNORE;
    CriticalErrorAnswer answer = critical_answers.front();
    critical_answers.erase(critical_answers.begin());
    return answer;
}

inline void install_recording_handler(std::vector<CriticalErrorAnswer> answers = {}) {
    critical_calls.clear();
    critical_answers = std::move(answers);
    set_critical_error_handler(recording_handler);
}
