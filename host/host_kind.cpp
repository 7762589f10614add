/*
 * Holds the shared host choice, headless until something changes it.
 */
#include "host/host_kind.h"

HostKind host_kind = HOST_HEADLESS;
