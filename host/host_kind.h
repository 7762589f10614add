// Which host the installer runs on: the headless one (scripted input, for
// tests and demos) or the window. Fixed by host_start.
#pragma once
#include <cstdint>

enum HostKind : uint8_t { HOST_HEADLESS, HOST_WINDOW };

extern HostKind host_kind;
