// SPDX-License-Identifier: GPL-2.0-or-later
// What a power cut can leave of the programs' work, rebuilt from their
// operation log (host/files/operation_log.h). A file system that promises no
// more than POSIX, as crash-consistency studies (ALICE) model it, may keep
// any of these after the power goes:
// - a file's data written since its last fsync, write by write, in any
//   subset: a lost write leaves what was there, or zeros where a kept later
//   one reaches past it;
// - a directory's creates, renames and removes since its last sync, up to
//   some point: each directory keeps its own order, but directories and
//   files keep theirs independently of each other;
// - everything synced.
// A directory whose own name is lost takes what is in it along. The world's
// top directory is taken as durable.
#pragma once
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "host/files/operation_log.h"

namespace power_cut {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
using Content = std::shared_ptr<const Bytes>;

struct Change {
    LoggedChange kind = LOGGED_CREATE;
    std::string path;
    std::string other;    // a rename's target
    uint64_t number = 0;  // a truncate's size, a write's offset
    Bytes bytes;          // a write's
};

// The entries of a log in order; false with `problem` set for a log that
// does not parse.
inline bool read_log(const fs::path& file, std::vector<Change>* out, std::string* problem) {
    static const std::map<std::string, LoggedChange> KINDS = {
        {"create", LOGGED_CREATE}, {"truncate", LOGGED_TRUNCATE}, {"write", LOGGED_WRITE},
        {"fsync", LOGGED_FSYNC},   {"dirsync", LOGGED_DIRSYNC},   {"mkdir", LOGGED_MKDIR},
        {"rename", LOGGED_RENAME}, {"remove", LOGGED_REMOVE},     {"rmdir", LOGGED_RMDIR},
    };
    std::ifstream in(file, std::ios::binary);
    const Bytes log{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    out->clear();
    size_t at = 0;
    while (at < log.size()) {
        size_t end = at;
        while (end < log.size() && log[end] != '\n') ++end;
        std::vector<std::string> fields(1);
        for (size_t i = at; i < end; ++i) {
            if (log[i] == '\t') fields.emplace_back();
            else fields.back() += static_cast<char>(log[i]);
        }
        const auto kind = KINDS.find(fields[0]);
        const size_t want = kind == KINDS.end()               ? 0
                            : kind->second == LOGGED_WRITE    ? 4
                            : kind->second == LOGGED_RENAME   ? 3
                            : kind->second == LOGGED_TRUNCATE ? 3
                                                              : 2;
        if (end == log.size() || kind == KINDS.end() || fields.size() != want) {
            *problem = "entry " + std::to_string(out->size()) + " is malformed";
            return false;
        }
        Change change;
        change.kind = kind->second;
        change.path = fields[1];
        if (change.kind == LOGGED_RENAME) change.other = fields[2];
        if (change.kind == LOGGED_TRUNCATE || change.kind == LOGGED_WRITE) change.number = std::stoull(fields[2]);
        at = end + 1;
        if (change.kind == LOGGED_WRITE) {
            const uint64_t size = std::stoull(fields[3]);
            if (size > log.size() - at) {
                *problem = "entry " + std::to_string(out->size()) + " is cut short";
                return false;
            }
            change.bytes.assign(log.begin() + static_cast<std::ptrdiff_t>(at),
                                log.begin() + static_cast<std::ptrdiff_t>(at + size));
            at += size;
        }
        out->push_back(std::move(change));
    }
    return true;
}

enum NameKind : uint8_t { NAME_ADD, NAME_DROP, NAME_MOVE };

struct NameChange {
    NameKind kind;
    std::string name;
    std::string to;  // a move's new name
    uint32_t node;
};

struct DataChange {
    bool truncate;
    uint64_t at;         // a write's offset, a truncate's size
    const Bytes* bytes;  // a write's, owned by the log
};

struct Node {
    bool directory = false;
    // A file: its data now, as last synced, and what came since.
    Bytes now;
    Content synced = std::make_shared<const Bytes>();
    std::vector<DataChange> unsynced_data;
    // A directory: its names now, as last synced, and what came since.
    std::map<std::string, uint32_t> names_now;
    std::map<std::string, uint32_t> names_synced;
    std::vector<NameChange> unsynced_names;
};

struct Disk {
    std::string root;          // the host path of the top directory
    std::vector<Node> nodes;   // the top directory first
    std::set<uint32_t> dirty;  // nodes with unsynced changes
};

// "a/b" below the top as its components; false for a path not below it.
inline bool components(const Disk& disk, const std::string& path, std::vector<std::string>* out) {
    out->clear();
    if (path.size() <= disk.root.size() || path.compare(0, disk.root.size(), disk.root) != 0 ||
        path[disk.root.size()] != '/')
        return false;
    std::string part;
    for (size_t i = disk.root.size() + 1; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '/') {
            if (part.empty()) return false;
            out->push_back(part);
            part.clear();
        } else {
            part += path[i];
        }
    }
    return true;
}

// The disk as it stands below `root`, all of it durable.
inline Disk load_disk(const fs::path& root) {
    Disk disk;
    disk.root = root.string();
    disk.nodes.emplace_back();
    disk.nodes[0].directory = true;
    std::vector<std::pair<fs::path, uint32_t>> work = {{root, 0}};
    while (!work.empty()) {
        const auto [dir, id] = work.back();
        work.pop_back();
        for (const auto& entry : fs::directory_iterator(dir)) {
            Node node;
            node.directory = entry.is_directory();
            if (!node.directory) {
                std::ifstream in(entry.path(), std::ios::binary);
                node.now.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
                node.synced = std::make_shared<const Bytes>(node.now);
            }
            const auto child = static_cast<uint32_t>(disk.nodes.size());
            disk.nodes.push_back(std::move(node));
            disk.nodes[id].names_now[entry.path().filename().string()] = child;
            if (disk.nodes[child].directory) work.emplace_back(entry.path(), child);
        }
        disk.nodes[id].names_synced = disk.nodes[id].names_now;
    }
    return disk;
}

// The node a path names now, or -1.
inline int64_t node_now(const Disk& disk, const std::string& path) {
    if (path == disk.root) return 0;
    std::vector<std::string> parts;
    if (!components(disk, path, &parts)) return -1;
    uint32_t at = 0;
    for (const std::string& part : parts) {
        const Node& dir = disk.nodes[at];
        const auto found = dir.names_now.find(part);
        if (!dir.directory || found == dir.names_now.end()) return -1;
        at = found->second;
    }
    return at;
}

inline std::string parent_path(const std::string& path) { return path.substr(0, path.rfind('/')); }
inline std::string last_name(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// Carries one change out on the disk as it is now; false with `problem` set
// when the log asks for what cannot be (the recording is then incomplete).
inline bool apply(Disk& disk, const Change& change, std::string* problem) {
    const auto fail = [&](const std::string& why) {
        *problem = change.path + ": " + why;
        return false;
    };
    const int64_t parent = node_now(disk, parent_path(change.path));
    const int64_t node = node_now(disk, change.path);
    const auto name_change = [&](NameChange named) {
        Node& dir = disk.nodes[static_cast<size_t>(parent)];
        if (named.kind == NAME_DROP) dir.names_now.erase(named.name);
        if (named.kind == NAME_ADD) dir.names_now[named.name] = named.node;
        if (named.kind == NAME_MOVE) {
            dir.names_now.erase(named.name);
            dir.names_now[named.to] = named.node;
        }
        dir.unsynced_names.push_back(std::move(named));
        disk.dirty.insert(static_cast<uint32_t>(parent));
        return true;
    };
    switch (change.kind) {
    case LOGGED_CREATE:
    case LOGGED_MKDIR: {
        if (parent < 0 || !disk.nodes[static_cast<size_t>(parent)].directory)
            return fail("no directory to make it in");
        if (node >= 0) return fail("made where a name already is");
        const auto made = static_cast<uint32_t>(disk.nodes.size());
        disk.nodes.emplace_back();
        disk.nodes.back().directory = change.kind == LOGGED_MKDIR;
        return name_change({NAME_ADD, last_name(change.path), "", made});
    }
    case LOGGED_TRUNCATE:
    case LOGGED_WRITE: {
        if (node < 0 || disk.nodes[static_cast<size_t>(node)].directory) return fail("no file to write");
        Node& file = disk.nodes[static_cast<size_t>(node)];
        if (change.kind == LOGGED_TRUNCATE) {
            file.now.resize(change.number);
            file.unsynced_data.push_back({true, change.number, nullptr});
        } else {
            if (file.now.size() < change.number + change.bytes.size())
                file.now.resize(change.number + change.bytes.size());
            std::copy(change.bytes.begin(), change.bytes.end(),
                      file.now.begin() + static_cast<std::ptrdiff_t>(change.number));
            file.unsynced_data.push_back({false, change.number, &change.bytes});
        }
        disk.dirty.insert(static_cast<uint32_t>(node));
        return true;
    }
    case LOGGED_FSYNC: {
        if (node < 0 || disk.nodes[static_cast<size_t>(node)].directory) return fail("no file to sync");
        Node& file = disk.nodes[static_cast<size_t>(node)];
        if (!file.unsynced_data.empty()) file.synced = std::make_shared<const Bytes>(file.now);
        file.unsynced_data.clear();
        disk.dirty.erase(static_cast<uint32_t>(node));
        return true;
    }
    case LOGGED_DIRSYNC: {
        if (node < 0 || !disk.nodes[static_cast<size_t>(node)].directory) return fail("no directory to sync");
        Node& dir = disk.nodes[static_cast<size_t>(node)];
        dir.names_synced = dir.names_now;
        dir.unsynced_names.clear();
        disk.dirty.erase(static_cast<uint32_t>(node));
        return true;
    }
    case LOGGED_RENAME: {
        if (node < 0) return fail("no name to rename");
        if (parent_path(change.other) != parent_path(change.path))
            return fail("a rename into another directory, which this model does not order");
        const int64_t replaced = node_now(disk, change.other);
        if (replaced >= 0 && disk.nodes[static_cast<size_t>(replaced)].directory)
            return fail("renamed over a directory");
        return name_change({NAME_MOVE, last_name(change.path), last_name(change.other),
                            static_cast<uint32_t>(node)});
    }
    case LOGGED_REMOVE:
    case LOGGED_RMDIR: {
        if (node < 0) return fail("no name to remove");
        const Node& gone = disk.nodes[static_cast<size_t>(node)];
        if (gone.directory != (change.kind == LOGGED_RMDIR)) return fail("removed as what it is not");
        if (gone.directory && !gone.names_now.empty()) return fail("a directory removed with names in it");
        return name_change({NAME_DROP, last_name(change.path), "", static_cast<uint32_t>(node)});
    }
    }
    return fail("an unknown change");
}

// Which of the unsynced changes of each dirty node (in the order of
// Disk::dirty) a power cut kept: a directory keeps a first part of its own,
// a file any of its.
using Choice = std::vector<std::vector<bool>>;

// A state the cut may leave, looked at through the disk it came from.
struct State {
    const Disk* disk = nullptr;
    std::map<uint32_t, std::map<std::string, uint32_t>> names;  // of dirty directories
    std::map<uint32_t, Content> contents;                       // of dirty files

    const std::map<std::string, uint32_t>& names_of(uint32_t dir) const {
        const auto found = names.find(dir);
        return found != names.end() ? found->second : disk->nodes[dir].names_synced;
    }
    Content content_of(uint32_t file) const {
        const auto found = contents.find(file);
        return found != contents.end() ? found->second : disk->nodes[file].synced;
    }
    bool is_directory(uint32_t node) const { return disk->nodes[node].directory; }
    // The node of a path below the top ("c/KEST/MAIN.EXE"), or -1.
    int64_t find(const std::string& relative) const {
        uint32_t at = 0;
        size_t from = 0;
        while (from < relative.size()) {
            size_t slash = relative.find('/', from);
            if (slash == std::string::npos) slash = relative.size();
            if (!is_directory(at)) return -1;
            const auto& here = names_of(at);
            const auto found = here.find(relative.substr(from, slash - from));
            if (found == here.end()) return -1;
            at = found->second;
            from = slash + 1;
        }
        return at;
    }
};

inline State state_of(const Disk& disk, const Choice& choice) {
    State state;
    state.disk = &disk;
    size_t index = 0;
    for (const uint32_t id : disk.dirty) {
        const Node& node = disk.nodes[id];
        const std::vector<bool>& kept = choice[index++];
        if (node.directory) {
            std::map<std::string, uint32_t> names = node.names_synced;
            for (size_t i = 0; i < node.unsynced_names.size() && kept[i]; ++i) {
                const NameChange& named = node.unsynced_names[i];
                if (named.kind == NAME_ADD) names[named.name] = named.node;
                if (named.kind == NAME_DROP) names.erase(named.name);
                if (named.kind == NAME_MOVE) {
                    names.erase(named.name);
                    names[named.to] = named.node;
                }
            }
            state.names[id] = std::move(names);
            continue;
        }
        Bytes data = *node.synced;
        for (size_t i = 0; i < node.unsynced_data.size(); ++i) {
            if (!kept[i]) continue;
            const DataChange& changed = node.unsynced_data[i];
            if (changed.truncate) {
                data.resize(changed.at);
                continue;
            }
            if (data.size() < changed.at + changed.bytes->size()) data.resize(changed.at + changed.bytes->size());
            std::copy(changed.bytes->begin(), changed.bytes->end(),
                      data.begin() + static_cast<std::ptrdiff_t>(changed.at));
        }
        state.contents[id] = std::make_shared<const Bytes>(std::move(data));
    }
    return state;
}

// The choices to look at after a change: everything kept, nothing unsynced
// kept, the names without the data and the data without the names, then
// `sampled` drawn from `random`; each distinct choice once.
inline std::vector<Choice> choices_of(const Disk& disk, std::mt19937& random, uint32_t sampled) {
    std::set<Choice> seen;
    std::vector<Choice> out;
    const auto add = [&](Choice choice) {
        if (seen.insert(choice).second) out.push_back(std::move(choice));
    };
    const auto uniform = [&](bool names, bool data) {
        Choice choice;
        for (const uint32_t id : disk.dirty) {
            const Node& node = disk.nodes[id];
            choice.emplace_back(node.directory ? node.unsynced_names.size() : node.unsynced_data.size(),
                                node.directory ? names : data);
        }
        return choice;
    };
    add(uniform(true, true));
    add(uniform(false, false));
    add(uniform(true, false));
    add(uniform(false, true));
    for (uint32_t n = 0; n < sampled; ++n) {
        Choice choice;
        for (const uint32_t id : disk.dirty) {
            const Node& node = disk.nodes[id];
            const size_t size = node.directory ? node.unsynced_names.size() : node.unsynced_data.size();
            std::vector<bool> kept(size);
            // Names up to a point; data up to a point or write by write.
            const bool by_point = node.directory || random() % 2 == 0;
            const size_t point = std::uniform_int_distribution<size_t>(0, size)(random);
            for (size_t i = 0; i < size; ++i) kept[i] = by_point ? i < point : random() % 2 == 0;
            choice.push_back(std::move(kept));
        }
        add(std::move(choice));
    }
    return out;
}

// Writes the part of a state below `relative` ("" for all of it) out at
// `where` (emptied first), as a program after the power came back would
// find it; a part the state lacks leaves `where` absent.
inline void write_state(const State& state, const std::string& relative, const fs::path& where) {
    std::error_code ec;
    fs::remove_all(where, ec);
    const int64_t node = state.find(relative);
    if (node < 0) return;
    fs::create_directories(where);
    std::vector<std::pair<uint32_t, fs::path>> work = {{static_cast<uint32_t>(node), where}};
    while (!work.empty()) {
        const auto [id, dir] = work.back();
        work.pop_back();
        for (const auto& [name, child] : state.names_of(id)) {
            if (state.is_directory(child)) {
                fs::create_directory(dir / name);
                work.emplace_back(child, dir / name);
                continue;
            }
            const Content data = state.content_of(child);
            std::ofstream out(dir / name, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(data->data()), static_cast<std::streamsize>(data->size()));
        }
    }
}

}  // namespace power_cut
