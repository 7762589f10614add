// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/module_loader.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <vector>

#include "host/files/formatted.h"
#include "host/files/translation.h"

namespace {

// Finds a module's shared object, loads it once and hands out a table from it by symbol name. A
// handle is remembered under the module's name, so later requests skip the file search. Failures
// come back as null with the reason in words.
struct LoadedModule {
    std::string name;
    void* handle;
};

// Never unloaded: SDL and the desktop's libraries keep threads and handlers.
std::vector<LoadedModule> loaded_modules;

// The folder of the running program, whatever name it was started by.
std::string program_folder() {
    std::array<char, 4096> path{};
    const ssize_t got = readlink("/proc/self/exe", path.data(), path.size() - 1);
    // readlink adds no terminator, so the string is built from the length it returns.
    if (got <= 0) return ".";
    const std::string whole(path.data(), static_cast<size_t>(got));
    const size_t slash = whole.rfind('/');
    // A program directly in the root has its slash at 0, and "/" is kept instead of an empty name.
    return slash == std::string::npos ? "." : whole.substr(0, slash == 0 ? 1 : slash);
}

void* open_module(const char* module, std::string* why) {
    for (const LoadedModule& m : loaded_modules)
        if (m.name == module) return m.handle;
    const std::string folder = program_folder();
    const std::string file = std::string(module) + ".so";
    const std::string installed = folder + "/" + KEST_MODULE_FOLDER + "/" + file;
    for (const std::string& path : {folder + "/" + file, installed}) {
        struct stat st {};
        if (stat(path.c_str(), &st) != 0) continue;
        void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        // A file that exists but does not load ends the search: the second folder is tried only
        // when the first has no such file.
        if (handle == nullptr) {
            const char* said = dlerror();
            *why = said != nullptr ? said : path;
            return nullptr;
        }
        loaded_modules.push_back({module, handle});
        return handle;
    }
    *why = formatted(tr("%s is missing (looked for beside the program and in %s)"), file.c_str(),
                     installed.substr(0, installed.size() - file.size() - 1).c_str());
    return nullptr;
}

}  // namespace

const void* host_module_table(const char* module, const char* symbol, const void* linked, std::string* why) {
    // A linked table is returned before any search, and *why is left alone.
    if (linked != nullptr) return linked;
    void* handle = open_module(module, why);
    if (handle == nullptr) return nullptr;
    const void* table = dlsym(handle, symbol);
    if (table == nullptr) *why = formatted(tr("%s.so has no %s"), module, symbol);
    return table;
}
