// SPDX-License-Identifier: GPL-2.0-or-later
// The file layer's calls on a path or file inside the data disk's image: the
// same fault plan, the same statuses as on a directory, and a read-only
// medium for every call that would write.
#pragma once
#include <cstdint>
#include <span>

#include "files/platform_files.h"
#include "host/files/faults.h"
#include "host/files/errors.h"
#include "host/files/handles.h"
#include "host/files/paths.h"

HostStatus image_stat(const HostPath& host);
HostStatus image_open(const HostPath& host, OpenMode mode, FileHandle* handle);
// Creating, making a directory, renaming or deleting in the image: EROFS,
// after the plan has had its say.
HostStatus image_refuse_write(FaultOp op, HostAccess access, const HostPath& host);
HostStatus image_change_directory(const HostPath& host, FilePath* now);
HostStatus image_file_length(const OpenFile& file, int64_t* length);
HostStatus image_read(const OpenFile& file, std::span<uint8_t> buffer, uint32_t* done);
