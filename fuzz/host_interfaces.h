// The host's interfaces that the fuzz targets drive: kept in this one place
// so that a move of the host's files changes one file here.
#pragma once
#include "host/host.h"
#include "host/host_faults.h"
#include "host/host_files.h"
#include "host/input_script.h"
