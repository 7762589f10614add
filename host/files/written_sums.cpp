// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/files/written_sums.h"

#include <fcntl.h>
#include <nettle/sha2.h>

#include <algorithm>
#include <vector>

namespace {

// Sums files while they are written and remembers the result for as long as the file stays
// unchanged. A handle's slot in `summing` is opened by begin, fed by add and closed by end, which
// moves a sum that fits the file into `kept`. From there a rename by the layer refreshes an entry,
// and a lookup compares it with the file's present state.
constexpr size_t HANDLE_SLOTS = 64;

struct Summing {
    bool on = false;
    dev_t device = 0;
    ino_t inode = 0;
    uint64_t size = 0;
    sha256_ctx context{};
};

struct Kept {
    dev_t device;
    ino_t inode;
    uint64_t size;
    timespec modified;
    timespec changed;
    std::array<uint8_t, 32> sha256;
};

std::array<Summing, HANDLE_SLOTS> summing;
std::vector<Kept> kept;

// Handles count from 1, so handle 1 has slot 0 and handle 64 slot 63. Any other gets null, and its
// file simply goes without a sum.
Summing* slot_of(FileHandle handle) {
    if (handle < 1 || static_cast<size_t>(handle) > HANDLE_SLOTS) return nullptr;
    return &summing[static_cast<size_t>(handle) - 1];
}

bool same_time(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

void forget_file(dev_t device, ino_t inode) {
    std::erase_if(kept, [&](const Kept& k) { return k.device == device && k.inode == inode; });
}

}  // namespace

void written_sum_begin(FileHandle handle, dev_t device, ino_t inode) {
    // Another handle writing the same file, before or after, leaves no sum to trust.
    forget_file(device, inode);
    // With its slot off, the earlier handle's later add and end calls return at once, so it can't
    // leave a sum.
    for (Summing& s : summing)
        if (s.on && s.device == device && s.inode == inode) s.on = false;
    Summing* s = slot_of(handle);
    if (s == nullptr) return;
    s->on = true;
    s->device = device;
    s->inode = inode;
    s->size = 0;
    sha256_init(&s->context);
}

void written_sum_add(FileHandle handle, std::span<const uint8_t> bytes) {
    Summing* s = slot_of(handle);
    if (s == nullptr || !s->on) return;
    sha256_update(&s->context, bytes.size(), bytes.data());
    s->size += bytes.size();
}

void written_sum_end(FileHandle handle, int fd, bool kept_open) {
    Summing* s = slot_of(handle);
    if (s == nullptr || !s->on) return;
    s->on = false;
    struct stat info {};
    // The size must equal the bytes counted: if 3 were added and the file holds 4, something else
    // wrote to it.
    if (!kept_open || fstat(fd, &info) != 0 || info.st_dev != s->device || info.st_ino != s->inode ||
        static_cast<uint64_t>(info.st_size) != s->size)
        return;
    Kept k{s->device, s->inode, s->size, info.st_mtim, info.st_ctim, {}};
    sha256_digest(&s->context, k.sha256.size(), k.sha256.data());
    forget_file(k.device, k.inode);
    kept.push_back(k);
}

void written_sum_renamed(const struct stat& info) {
    if (kept.empty()) return;
    const auto k = std::find_if(kept.begin(), kept.end(),
                                [&](const Kept& e) { return e.device == info.st_dev && e.inode == info.st_ino; });
    if (k == kept.end()) return;
    // Only the change time may differ: anything else is another change.
    if (static_cast<uint64_t>(info.st_size) == k->size && same_time(info.st_mtim, k->modified))
        k->changed = info.st_ctim;
    else kept.erase(k);
}

bool written_sum_of(const std::string& path, WrittenSum* out) {
    if (kept.empty()) return false;
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    // There is at most one entry per file, since end forgets the old one before it adds, so the
    // first match decides.
    for (const Kept& k : kept)
        if (k.device == info.st_dev && k.inode == info.st_ino) {
            if (static_cast<uint64_t>(info.st_size) != k.size || !same_time(info.st_mtim, k.modified) ||
                !same_time(info.st_ctim, k.changed))
                return false;
            *out = {k.size, k.sha256};
            return true;
        }
    return false;
}

void written_sums_reset() {
    // The contexts can stay as they are: begin initialises one before its slot is used again.
    for (Summing& s : summing) s.on = false;
    kept.clear();
}
