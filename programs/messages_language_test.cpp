// SPDX-License-Identifier: GPL-2.0-or-later
// The programs speak the user's language outside the screens: the same runs
// under a French locale and under the C locale, through the real programs.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "testing/program_run.h"
#include "tools/mkdemo/demo_world.h"

namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

struct Said {
    int status;
    std::string out, err;
};

// Runs `argv` in `cwd` with exactly `env`: nothing of the test's own locale
// reaches the program.
Said run(const fs::path& dir, const Strings& argv, const Strings& env, const fs::path& cwd) {
    const int status = run_program({argv, env, cwd, dir / "out", dir / "err"});
    return {status, file_text(dir / "out"), file_text(dir / "err")};
}

// A text that stdout and stderr hold under LANG=C, and the one they hold in
// its place under LANG=fr_FR.UTF-8.
struct Text {
    const char* english;
    const char* french;
};

struct ProgramRun {
    const char* name;
    Strings argv;
    Strings settings;
    int status;
    std::vector<Text> texts;
};

class MessagesLanguage : public testing::Test {
protected:
    fs::path dir;
    void SetUp() override {
        dir = fs::path(testing::TempDir()) / ("messages_language_" + std::to_string(getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "home");
    }
    void TearDown() override {
        if (!HasFailure()) fs::remove_all(dir);
    }
};

TEST_F(MessagesLanguage, FrenchUnderAFrenchLocaleEnglishUnderC) {
    const std::string install = KEST_INSTALL_BIN;
    const std::string restore = KEST_RESTORE_BIN;
    for (const char* lang : {"C", "fr_FR.UTF-8"}) {
        SCOPED_TRACE(lang);
        const bool french = std::string(lang) != "C";
        const fs::path world = dir / (french ? "fr" : "en");
        ASSERT_EQ(0, make_demo_world(world.c_str()));
        const std::string drive_c = "KEST_DRIVE_C=" + (world / "c").string();
        // In the order given: the batch installation makes what the restore previews.
        const ProgramRun runs[] = {
            {"help",
             {install, "--help"},
             {},
             0,
             {{"usage: kest-install [-N | /N] [DISK]\n", "utilisation : kest-install [-N | /N] [DISQUE]\n"}}},
            {"refused host",
             {install},
             {"KEST_HOST=bogus"},
             2,
             {{"kest-install: KEST_HOST=bogus: unknown host (headless, sdl or batch)\n",
               "kest-install : KEST_HOST=bogus : hôte inconnu (headless, sdl ou batch)\n"}}},
            {"batch installation",
             {install},
             {"KEST_HOST=batch", drive_c},
             0,
             {{"installation complete: 69 of 69 entries installed in C:\\KEST (",
               "installation terminée : 69 éléments sur 69 installés dans C:\\KEST ("},
              // The screens took the locale's language too: French installs other levels.
              {"[47/69] DATA\\MISS39.DAT ", "[47/69] DATA\\MISS117.DAT "},
              {"screens in English, the locale's language (KEST_LANGUAGE=fr for French)\n",
               "écrans en français, la langue de la locale (KEST_LANGUAGE=en pour l'anglais)\n"}}},
            {"restore preview",
             {restore, "--dry-run"},
             {drive_c},
             0,
             {{"\nwould restore MAIN.EXE from BACK_KES/MAIN.EXE\n",
               "\nà restaurer : MAIN.EXE depuis BACK_KES/MAIN.EXE\n"},
              {"\nkest-restore: would restore 8, failed 0\n", "\nkest-restore : à restaurer 8, échecs 0\n"}}},
        };
        for (const ProgramRun& r : runs) {
            SCOPED_TRACE(r.name);
            Strings env = {"PATH=/usr/bin:/bin", "HOME=" + (dir / "home").string(),
                           "XDG_STATE_HOME=" + (dir / "state").string(), std::string("LANG=") + lang};
            env.insert(env.end(), r.settings.begin(), r.settings.end());
            const Said said = run(dir, r.argv, env, world / "disk");
            EXPECT_EQ(r.status, said.status) << said.err;
            const std::string both = "\n" + said.out + said.err;
            for (const Text& t : r.texts) {
                EXPECT_NE(std::string::npos, both.find(french ? t.french : t.english)) << both;
                EXPECT_EQ(std::string::npos, both.find(french ? t.english : t.french)) << both;
            }
        }
    }
}

}  // namespace
