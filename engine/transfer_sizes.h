// SPDX-License-Identifier: GPL-2.0-or-later
// How much moves through B_SCREEN at a time.
#pragma once
#include <cstdint>

constexpr uint32_t COPY_CHUNK = 32000;         // plain copies and backups
constexpr uint32_t PACKED_READ_CHUNK = 10240;  // slots a packed source is read into
