// SPDX-License-Identifier: GPL-2.0-or-later
// The resource list: the installer's own data files and its two large buffers.
#pragma once
#include <cstdint>

constexpr uint32_t RESOURCE_SLACK = 256;
constexpr uint32_t W_SCREEN_SIZE = 64000;
constexpr uint32_t B_SCREEN_SIZE = 614400;

struct LoadEntry {
    char name[28];       // file path, or "*NAME" for a memory-only buffer
    uint8_t** slot;      // receives the buffer; null ends the list
    uint8_t** end_slot;  // receives buffer + size, or null
    uint32_t size;       // memory-only: fixed; file: content size once loaded
    uint8_t memory_kind;
    uint16_t block_handle;
};

extern uint8_t* palette_data;
extern uint8_t* sprite_data;
extern uint8_t* sprite_table;
extern uint8_t* sprite_table_end;
extern uint8_t* title_picture;
extern uint8_t* W_SCREEN;  // the BackBuffer
extern uint8_t* B_SCREEN;  // the engine's transfer buffer

constexpr int RESOURCE_ROWS = 7;  // six rows and the terminating row
extern LoadEntry RESOURCE_LIST[RESOURCE_ROWS];

int load_resource_list(LoadEntry* list);       // number of failed rows
int load_resource_entry(LoadEntry* entry);     // 1 loaded, 0 not opened, -1 no memory
int64_t resource_file_size(LoadEntry* entry);  // content size (up to 4 GiB - 1), or -1
void free_resource_list(LoadEntry* list);
