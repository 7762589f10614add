// SPDX-License-Identifier: GPL-2.0-or-later
// Keeps what the file layer touches inside the place it belongs: a path in
// the game's folder resolves beneath that folder, any other path on a drive
// that is written beneath the drive's root. A link that stays inside is
// followed as the file system would; one that leads out fails the call.
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <string>

// The directory a path must stay beneath, and the path below it. When
// nothing confines the path, `root_fd` is -1 and `rest` the whole host path.
struct Confined {
    int root_fd = -1;    // closed by the destructor when owned
    bool owned = false;  // false: the game folder's own descriptor, borrowed
    std::string root;    // the host path of that directory
    std::string rest;    // "" for the directory itself
    Confined() = default;
    Confined(const Confined&) = delete;
    Confined& operator=(const Confined&) = delete;
    ~Confined();
};

// `path` is absolute, as the file layer resolved it; `drive` the drive that
// holds it. Reads are confined only in the game's folder. False (errno set)
// when the confining directory cannot be opened.
bool confine(const std::string& path, int8_t drive, bool writing, Confined* out);
// open(2) of the confined path: -1 with errno EXDEV when it would leave its root.
int open_confined(const Confined& where, int flags, mode_t mode);
// The confined path's directory, opened as a path (O_PATH) beneath the root,
// and the last name in `name`; -1 with errno set. A path that is its root, or
// that nothing confines, has its parent opened as it stands.
int parent_confined(const Confined& where, std::string* name);

// The folder whose paths are confined beneath it: its path as the layer
// resolves names into it, its canonical path, and an open descriptor of it
// (kept by the caller). An empty `resolved` ends the confinement.
void confine_to_folder(const std::string& resolved, const std::string& canonical, int fd);

// One stderr line for a call that met a link leading out of its root.
void say_leads_outside(const std::string& path, const Confined& where);
