// SPDX-License-Identifier: GPL-2.0-or-later
#include "resources/resource_list.h"

#include <cstdio>
#include <cstdlib>

#include "files/file_services.h"
#include "rnc/rnc.h"

// Loads the installer's data files and zeroed work buffers from one table, in which each row
// points to the global that receives its buffer. The list loader takes the rows in order, and a
// row's name decides whether it is read from a file or only allocated. Buffers belong to the list
// until free_resource_list releases them; loading again before that would overwrite the only
// pointers to them.
uint8_t* palette_data = nullptr;
uint8_t* sprite_data = nullptr;
uint8_t* sprite_table = nullptr;
uint8_t* sprite_table_end = nullptr;
uint8_t* title_picture = nullptr;
uint8_t* W_SCREEN = nullptr;
uint8_t* B_SCREEN = nullptr;

// The null slot in the last row ends the loops, which do not use the row count.
LoadEntry RESOURCE_LIST[RESOURCE_ROWS] = {
    {"data/mpalette.dat", &palette_data, nullptr, 0, 0, 0},
    {"data/mpointer.dat", &sprite_data, nullptr, 0, 0, 0},
    {"data/mpointer.tab", &sprite_table, &sprite_table_end, 0, 0, 0},
    {"data/mtit.dat", &title_picture, nullptr, 0, 0, 0},
    {"*W_SCREEN", &W_SCREEN, nullptr, W_SCREEN_SIZE, 0, 0},
    {"*B_SCREEN", &B_SCREEN, nullptr, B_SCREEN_SIZE, 0, 0},
    {"", nullptr, nullptr, 0, 0, 0},
};

namespace {

constexpr int ROW_LOADED = 1;
constexpr int ROW_NOT_FOUND = 0;
constexpr int ROW_NO_MEMORY = -1;

// Zero-filled; the size is whatever the row says, so a huge one simply fails.
uint8_t* allocate_zeroed(uint64_t size) {
    // Where size_t has 32 bits, a size near 4 GiB plus the slack would otherwise be cut to a small
    // one.
    if (size > SIZE_MAX) return nullptr;
    // calloc may return null for zero bytes, which would look like a lack of memory.
    return static_cast<uint8_t*>(std::calloc(size == 0 ? 1 : static_cast<size_t>(size), 1));
}

void fill_slots(LoadEntry* entry, uint8_t* buffer) {
    *entry->slot = buffer;
    // The end is that of the content and leaves out the slack.
    if (entry->end_slot) *entry->end_slot = buffer + entry->size;
}

int load_memory_row(LoadEntry* entry) {
    uint8_t* buffer = allocate_zeroed(entry->size);
    if (!buffer) return ROW_NO_MEMORY;
    fill_slots(entry, buffer);
    return ROW_LOADED;
}

// A packed file is shorter than its content size, so its read comes up
// short and the buffer is unpacked where it lies, in the slack behind it.
int load_file_row(LoadEntry* entry) {
    FileHandle handle = open_file(entry->name, OPEN_EXISTING);
    if (handle <= 0) return ROW_NOT_FOUND;
    // This opens and closes a handle of its own, so the one held here still stands at the start of
    // the file.
    int64_t size = resource_file_size(entry);
    if (size < 0) {
        close_file(handle);
        return ROW_NOT_FOUND;
    }
    entry->size = static_cast<uint32_t>(size);
    // Added in 64 bits so that the sum cannot wrap; 76800 bytes of content give 77056.
    uint64_t capacity = uint64_t{entry->size} + RESOURCE_SLACK;
    uint8_t* buffer = allocate_zeroed(capacity);
    if (!buffer) {
        close_file(handle);
        return ROW_NO_MEMORY;
    }
    fill_slots(entry, buffer);
    int32_t got = read_file(handle, buffer, entry->size);
    close_file(handle);
    // A failed read counts as no bytes present.
    uint32_t present = got > 0 ? static_cast<uint32_t>(got) : 0;
    if (got < 0 || present != entry->size) {
        unpack_rnc(buffer, present, buffer, static_cast<uint32_t>(capacity));
    }
    return ROW_LOADED;
}

bool is_memory_row(const LoadEntry* entry) { return entry->name[0] == '*'; }

}  // namespace

int load_resource_entry(LoadEntry* entry) {
    return is_memory_row(entry) ? load_memory_row(entry) : load_file_row(entry);
}

int64_t resource_file_size(LoadEntry* entry) {
    FileHandle handle = open_file(entry->name, OPEN_EXISTING);
    if (handle <= 0) {
        std::printf("ERROR opening %s\n", entry->name);
        return -1;
    }
    uint8_t head[8] = {};
    int32_t got = read_file(handle, head, sizeof head);
    int64_t size;
    if (got == static_cast<int32_t>(sizeof head) && head[0] == 'R' && head[1] == 'N' && head[2] == 'C' &&
        head[3] == 1) {
        // The unpacked size is stored high byte first: 00 01 2C 00 gives 0x12C00, or 76800.
        size = int64_t{head[4]} << 24 | head[5] << 16 | head[6] << 8 | head[7];
    } else {
        size = file_length(handle);
    }
    close_file(handle);
    return size;
}

int load_resource_list(LoadEntry* list) {
    int failed = 0;
    // A failed row does not stop the loop, so one run reports every row that failed.
    for (LoadEntry* entry = list; entry->slot; ++entry) {
        int result = load_resource_entry(entry);
        if (result == ROW_NO_MEMORY) {
            std::printf("not enough memory to allocate %s\n", entry->name);
            ++failed;
        } else if (result == ROW_NOT_FOUND) {
            std::printf("%s not found\n", entry->name);
            ++failed;
        }
    }
    if (failed != 0) std::printf("%d error(s) occured.exiting.\n", failed);
    return failed;
}

void free_resource_list(LoadEntry* list) {
    for (LoadEntry* entry = list; entry->slot; ++entry) {
        // Rows that never loaded hold null, which free ignores. Clearing the slot lets the list be
        // freed twice or loaded again.
        std::free(*entry->slot);
        *entry->slot = nullptr;
    }
}
