// SPDX-License-Identifier: GPL-2.0-or-later
// The desktop portal's file chooser over the session bus: the desktop's own
// folder chooser, also for a program in a sandbox. This is the portal code
// (libdbus), a part of the window module: the folder chooser loads it only
// when it asks for the portal.
#pragma once
#include <string>
#include <string_view>

enum PortalAnswer : unsigned char {
    PORTAL_CHOSEN,
    PORTAL_CANCELLED,  // the person closed the chooser
    PORTAL_FAILED,     // no bus, no portal, or it answered with an error
};

// Whether a portal runs on the session bus, or the bus can start one.
bool desktop_portal_found();
// Asks the portal for a folder under this title, starting in `start`; the
// one chosen in *folder, as a host path.
PortalAnswer portal_choose_folder(const std::string& title, const std::string& start, std::string* folder);
// The host path of a file:// URI (host empty or localhost, escapes decoded);
// false for any other URI, a bad escape or an escaped NUL.
bool path_of_file_uri(std::string_view uri, std::string* path);

// What the portal module exports: the first two above.
struct PortalModule {
    bool (*found)();
    PortalAnswer (*choose_folder)(const std::string& title, const std::string& start, std::string* folder);
};

extern "C" {
// NOLINTNEXTLINE(readability-identifier-naming): the name the module is asked for
extern const PortalModule KEST_PORTAL_MODULE __attribute__((weak));
}
