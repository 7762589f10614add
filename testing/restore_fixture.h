// SPDX-License-Identifier: GPL-2.0-or-later
// Installs the data disk into the demo world with kest-install on the
// headless host, then runs kest-restore there, and compares whole trees.
#pragma once
#include <map>

#include "testing/installer_run_fixture.h"

constexpr const char* INSTALL_ALL =
    "key ENTER\nuntil STATE_PATH_ENTRY\nwait 1\nkey ENTER\nuntil STATE_FINISHED\nkey ESC\n";
// Esc while the 12th frame of the installation is drawn: the run stops there.
constexpr const char* INSTALL_THEN_ESC =
    "key ENTER\nuntil STATE_PATH_ENTRY\nwait 1\nkey ENTER\nuntil STATE_INSTALLING\nwait 12\nkey ESC\n";

// Every file and directory below a root: the bytes of a file, nothing for a directory.
using Tree = std::map<std::string, std::optional<Bytes>>;

inline Tree snapshot(const fs::path& root) {
    Tree tree;
    if (!fs::exists(root)) return tree;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        const std::string name = fs::relative(e.path(), root).string();
        if (e.is_symlink()) {
            const std::string target = "-> " + fs::read_symlink(e.path()).string();
            tree[name] = Bytes(target.begin(), target.end());
        } else if (e.is_directory()) {
            tree[name] = std::nullopt;
        } else {
            tree[name] = read_bytes(e.path());
        }
    }
    return tree;
}

// "" when the trees are the same, else the first names that differ.
inline std::string tree_difference(const Tree& want, const Tree& got) {
    std::string out;
    for (const auto& [name, content] : want) {
        const auto found = got.find(name);
        if (found == got.end()) out += " missing " + name + ";";
        else if (found->second != content) out += " differs " + name + ";";
    }
    for (const auto& [name, content] : got)
        if (!want.contains(name)) out += " extra " + name + ";";
    return out.size() > 600 ? out.substr(0, 600) + "..." : out;
}

struct ToolRun {
    int status = -1;
    std::string out, err;
};

class RestoreTest : public InstallerRun {
protected:
    fs::path kest() const { return *find_nocase(c, "KEST"); }
    Tree pristine() const { return snapshot(shared_world() / "c"); }

    void install(const std::string& script = INSTALL_ALL, const std::string& tag = "install") {
        const RunResult r = run(script, {}, tag);
        ASSERT_EQ(0, r.status) << r.err;
    }

    // kest-restore with these arguments and settings, in the data disk's directory.
    ToolRun restore(const std::vector<std::string>& arguments, const std::string& settings = "",
                    const std::string& tag = "restore") {
        std::string cmd = "cd " + quoted(disk.string()) + " && env -u KEST_FAULTS -u KEST_DISK -u KEST_DRIVE_D" +
                          " KEST_DRIVE_C=" + quoted(c.string()) + " XDG_STATE_HOME=" + quoted(state().string()) +
                          " " + settings + " " + quoted(KEST_RESTORE_BIN);
        for (const std::string& a : arguments) cmd += " " + quoted(a);
        cmd += " >" + quoted((dir / (tag + ".out")).string()) + " 2>" + quoted((dir / (tag + ".err")).string()) +
               "; echo $? >" + quoted((dir / (tag + ".status")).string());
        EXPECT_EQ(0,
                  std::system(cmd.c_str()));  // NOLINT(cert-env33-c): the shell gives the program its redirections
        ToolRun r;
        r.status = status_in(read_text(dir / (tag + ".status")));
        r.out = read_text(dir / (tag + ".out"));
        r.err = read_text(dir / (tag + ".err"));
        return r;
    }

    std::vector<fs::path> records() const {
        std::vector<fs::path> found;
        if (fs::exists(state() / "kest-install"))
            for (const auto& e : fs::directory_iterator(state() / "kest-install")) found.push_back(e.path());
        return found;
    }

    // The files of the original game below KEST, each as the game had it.
    std::string originals_differ() const {
        std::string out;
        for (const auto& [name, content] : snapshot(shared_world() / "c" / "KEST"))
            if (content && read_bytes(c / "KEST" / name) != *content) out += " " + name;
        return out;
    }
};
