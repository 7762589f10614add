// SPDX-License-Identifier: GPL-2.0-or-later
// The host's interfaces that the fuzz targets drive: kept in this one place
// so that a move of the host's files changes one file here.
#pragma once
#include "host/disk_image/fat_boot_sector.h"
#include "host/disk_image/fat_volume.h"
#include "host/disk_image/image_volume.h"
#include "host/disk_image/open_image.h"
#include "host/frontend_choice.h"
#include "host/files/dosbox_mounts.h"
#include "host/files/faults.h"
#include "host/files/settings.h"
#include "host/headless/script.h"
#include "host/record/record_file.h"
