// SPDX-License-Identifier: GPL-2.0-or-later
// kest-install's modules: a run on a folder loads none of the window's, the
// portal's or the archive reader's libraries, and a program whose module is
// missing or broken says so in one line and ends with status 2.
#include <sys/stat.h>

#include <cstring>

#include "testing/installer_run_fixture.h"

namespace {

// What the window, the desktop and the archive reader bring with them.
constexpr const char* MODULE_LIBRARIES[] = {"libSDL2",    "libX11",   "libxcb",       "libpulse",
                                            "libwayland", "libdecor", "libxkbcommon", "libdbus",
                                            "libarchive", "libxml2",  "libicu"};

class ModulesTest : public InstallerRun {
protected:
    // Runs `command` in the world's disk with stdout and stderr kept; its status.
    int run_shell(const std::string& command, const std::string& tag) {
        const std::string cmd = "cd " + quoted(disk.string()) + " && " + command + " >" +
                                quoted((dir / (tag + ".out")).string()) + " 2>" +
                                quoted((dir / (tag + ".err")).string());
        const int status = std::system(cmd.c_str());  // NOLINT(cert-env33-c): the shell gives it its redirections
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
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

    std::string env_prefix() const {
        return "env -u KEST_FAULTS -u KEST_SCRIPT -u KEST_TRACE -u KEST_DISK -u DISPLAY -u WAYLAND_DISPLAY XDG_STATE_HOME=" +
               quoted((dir / "state").string()) + " KEST_DRIVE_C=" + quoted(c.string());
    }
};

TEST_F(ModulesTest, AFolderInstallationLoadsNoneOfTheirLibraries) {
    const std::string log = (dir / "ld").string();
    const int status = run_shell(env_prefix() + " KEST_HOST=batch LD_DEBUG=files LD_DEBUG_OUTPUT=" + quoted(log) +
                                     " " + quoted(KEST_INSTALL_BIN),
                                 "batch");
    ASSERT_EQ(status, 0) << read_text(dir / "batch.err");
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
        std::string settings;
        std::string line_start;
        const char* line_has;
    };
    const std::string window = " DISPLAY=:97 KEST_HOST=sdl " + quoted(program.string());
    const std::string archive = " KEST_HOST=batch " + quoted(program.string()) + " " +
                                quoted((dir / "disk.zip").string());
    const fs::path built = fs::path(KEST_INSTALL_BIN).parent_path();
    const Case cases[] = {
        {"no window module", nullptr, nullptr, window, "kest-install: the window cannot be opened: ",
         "kest-window.so is missing (looked for beside the program and in "},
        {"junk for the window module", "kest-window.so", nullptr, window,
         "kest-install: the window cannot be opened: ", "kest-window.so"},
        {"another module in its name", "kest-window.so", "kest-archive.so", window,
         "kest-install: the window cannot be opened: ", "kest-window.so has no SDL_WINDOW_FRONTEND"},
        {"no archive module", nullptr, nullptr, archive,
         "kest-install: ", "ISO 9660 images and zip archives cannot be read: kest-archive.so is missing"},
        {"junk for the archive module", "kest-archive.so", nullptr, archive,
         "kest-install: ", "ISO 9660 images and zip archives cannot be read: "},
    };
    for (const Case& c : cases) {
        for (const char* name : {"kest-window.so", "kest-archive.so"}) fs::remove(bin / name);
        if (c.module != nullptr && c.module_source != nullptr)
            fs::copy_file(built / c.module_source, bin / c.module);
        if (c.module != nullptr && c.module_source == nullptr) write_text(bin / c.module, "not a module\n");
        EXPECT_EQ(run_shell(env_prefix() + c.settings, "lone"), 2) << c.name;
        const std::string err = read_text(dir / "lone.err");
        EXPECT_EQ(err.rfind(c.line_start, 0), 0u) << c.name << ": " << err;
        EXPECT_NE(err.find(c.line_has), std::string::npos) << c.name << ": " << err;
        EXPECT_EQ(err.find('\n'), err.size() - 1) << c.name << ": " << err;
    }
}

// The modules beside the program in the build tree are found and used.
TEST_F(ModulesTest, TheWindowModuleBesideTheProgramIsLoaded) {
    // A display named but not there: the window module's own start says so.
    const int status = run_shell(env_prefix() + " DISPLAY=:97 KEST_HOST=sdl " + quoted(KEST_INSTALL_BIN), "sdl");
    EXPECT_EQ(status, 2);
    const std::string err = read_text(dir / "sdl.err");
    EXPECT_EQ(err.rfind("kest-install: KEST_HOST=sdl: no display to open a window on (", 0), 0u) << err;
}

}  // namespace
