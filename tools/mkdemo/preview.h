// SPDX-License-Identifier: GPL-2.0-or-later
// preview.png: the title picture as the installer shows it, with both pointers.
#pragma once
#include <string>

#include "tools/mkdemo/screen_files.h"

bool write_preview(const std::string& path, const ScreenFiles& files);
