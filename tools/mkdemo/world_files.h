// SPDX-License-Identifier: GPL-2.0-or-later
// Writing the world's files on the host.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

bool write_host_file(const std::string& path, std::span<const uint8_t> bytes);
bool make_host_directories(const std::string& path);
// Replaces the directory tree at `path` by an empty directory.
bool fresh_host_directory(const std::string& path);
// The packed form of `content`, refused (false) unless strictly shorter.
bool pack_shorter(std::span<const uint8_t> content, std::vector<uint8_t>& packed);
