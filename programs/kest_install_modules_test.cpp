// SPDX-License-Identifier: GPL-2.0-or-later
// kest-install's modules: a run on a folder loads none of the window's, the
// portal's or the archive reader's libraries, and a program whose module is
// missing or broken says so in one line and ends with status 2.
#include "testing/installer_run_fixture.h"
#include "testing/program_run.h"

namespace {

// What the window, the desktop and the archive reader bring with them.
constexpr const char* MODULE_LIBRARIES[] = {"libSDL2",    "libX11",   "libxcb",       "libpulse",
                                            "libwayland", "libdecor", "libxkbcommon", "libdbus",
                                            "libarchive", "libxml2",  "libicu"};

class ModulesTest : public InstallerRun {
protected:
    // Runs `program` in the world's disk with exactly these settings beside
    // the drive and the record's place; its status, with stderr in *err.
    int run_in_disk(const std::string& program, std::vector<std::string> settings, const std::string& tag,
                    std::string* err, std::vector<std::string> args = {}) {
        // The sanitizers' settings go on; SDL's start-up leaves allocations
        // of the desktop's libraries that a leak check would report.
        for (const char* keep : {"UBSAN_OPTIONS", "LSAN_OPTIONS"})
            if (const char* value = std::getenv(keep)) settings.push_back(std::string(keep) + "=" + value);
        std::string asan = std::getenv("ASAN_OPTIONS") != nullptr ? std::getenv("ASAN_OPTIONS") : "";
        for (const std::string& s : settings)
            if (s.starts_with("DISPLAY=")) asan += std::string(asan.empty() ? "" : ":") + "detect_leaks=0";
        if (!asan.empty()) settings.push_back("ASAN_OPTIONS=" + asan);
        settings.push_back("PATH=/usr/bin:/bin");
        settings.push_back("XDG_STATE_HOME=" + (dir / "state").string());
        settings.push_back("KEST_DRIVE_C=" + c.string());
        std::vector<std::string> argv = {program};
        argv.insert(argv.end(), args.begin(), args.end());
        const int status = run_program({argv, settings, disk, dir / (tag + ".out"), dir / (tag + ".err")});
        *err = file_text(dir / (tag + ".err"));
        return status;
    }

    // Every library the dynamic loader opened in runs logged under `prefix`.
    std::string loaded_files(const std::string& prefix) const {
        std::string all;
        for (const auto& e : fs::directory_iterator(dir))
            if (e.path().filename().string().starts_with(prefix)) all += read_text(e.path());
        return all;
    }

    // A copy of kest-install in a folder of its own, with no module beside it
    // or in the installed layout's place.
    fs::path lone_program() {
        const fs::path bin = dir / "lone" / "bin";
        fs::create_directories(bin);
        fs::copy_file(KEST_INSTALL_BIN, bin / "kest-install");
        return bin / "kest-install";
    }
};

TEST_F(ModulesTest, AFolderInstallationLoadsNoneOfTheirLibraries) {
    std::string err;
    const int status = run_in_disk(KEST_INSTALL_BIN,
                                   {"KEST_HOST=batch", "LD_DEBUG=files",
                                    "LD_DEBUG_OUTPUT=" + (dir / "ld").string()},
                                   "batch", &err);
    ASSERT_EQ(status, 0) << err;
    const std::string loaded = loaded_files("ld.");
    // The log is read at all: the libraries the batch host does use are in it.
    EXPECT_NE(loaded.find("file=libpng16"), std::string::npos) << loaded;
    EXPECT_NE(loaded.find("file=libnettle"), std::string::npos) << loaded;
    for (const char* library : MODULE_LIBRARIES)
        EXPECT_EQ(loaded.find(std::string("file=") + library), std::string::npos) << library;
    EXPECT_EQ(loaded.find("kest-window.so"), std::string::npos);
    EXPECT_EQ(loaded.find("kest-archive.so"), std::string::npos);
}

TEST_F(ModulesTest, AMissingOrBrokenModuleIsOneLineAndStatusTwo) {
    const fs::path program = lone_program();
    const fs::path bin = program.parent_path();
    // A zip's first bytes: the disk image is told an archive before it is read.
    write_text(dir / "disk.zip", std::string("PK\x03\x04", 4) + std::string(60, '\0'));
    struct Case {
        const char* name;
        const char* module;         // the file put beside the program, or nothing
        const char* module_source;  // a real module to copy there, or null for junk
        std::vector<std::string> settings;
        std::vector<std::string> args;
        std::string line_start;
        const char* line_has;
    };
    const std::vector<std::string> window = {"DISPLAY=:97", "KEST_HOST=sdl"};
    const std::vector<std::string> archive = {"KEST_HOST=batch"};
    const std::vector<std::string> zip = {(dir / "disk.zip").string()};
    const fs::path built = fs::path(KEST_INSTALL_BIN).parent_path();
    const Case cases[] = {
        {"no window module",
         nullptr,
         nullptr,
         window,
         {},
         "kest-install: the window cannot be opened: ",
         "kest-window.so is missing (looked for beside the program and in "},
        {"junk for the window module",
         "kest-window.so",
         nullptr,
         window,
         {},
         "kest-install: the window cannot be opened: ",
         "kest-window.so"},
        {"another module in its name",
         "kest-window.so",
         "kest-archive.so",
         window,
         {},
         "kest-install: the window cannot be opened: ",
         "kest-window.so has no SDL_WINDOW_FRONTEND"},
        {"no archive module", nullptr, nullptr, archive, zip,
         "kest-install: ", "ISO 9660 images and zip archives cannot be read: kest-archive.so is missing"},
        {"junk for the archive module", "kest-archive.so", nullptr, archive, zip,
         "kest-install: ", "ISO 9660 images and zip archives cannot be read: "},
    };
    for (const Case& c : cases) {
        for (const char* name : {"kest-window.so", "kest-archive.so"}) fs::remove(bin / name);
        if (c.module != nullptr && c.module_source != nullptr)
            fs::copy_file(built / c.module_source, bin / c.module);
        if (c.module != nullptr && c.module_source == nullptr) write_text(bin / c.module, "not a module\n");
        std::string err;
        EXPECT_EQ(run_in_disk(program.string(), c.settings, "lone", &err, c.args), 2) << c.name;
        EXPECT_EQ(err.rfind(c.line_start, 0), 0u) << c.name << ": " << err;
        EXPECT_NE(err.find(c.line_has), std::string::npos) << c.name << ": " << err;
        EXPECT_EQ(err.find('\n'), err.size() - 1) << c.name << ": " << err;
    }
}

// The modules beside the program in the build tree are found and used.
TEST_F(ModulesTest, TheWindowModuleBesideTheProgramIsLoaded) {
    // A display named but not there: the window module's own start says so.
    std::string err;
    EXPECT_EQ(run_in_disk(KEST_INSTALL_BIN, {"DISPLAY=:97", "KEST_HOST=sdl"}, "sdl", &err), 2);
    EXPECT_EQ(err.rfind("kest-install: KEST_HOST=sdl: no display to open a window on (", 0), 0u) << err;
}

}  // namespace
