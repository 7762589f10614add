// SPDX-License-Identifier: GPL-2.0-or-later
// The desktop's own folder chooser, for a person who sees no terminal: the
// desktop portal's where one runs on the session bus, else zenity (GNOME and
// most others), else kdialog (KDE), run as a program of its own.
#pragma once
#include <string>

enum FolderAnswer : unsigned char {
    FOLDER_CHOSEN,
    FOLDER_NOT_CHOSEN,  // the person cancelled
    NO_FOLDER_CHOOSER,  // none is installed, or none could show itself
};

// Whether a chooser is on the PATH or a portal runs, to offer it.
bool folder_chooser_found();
// Asks for a folder under this title, starting in `start`; the one chosen in *folder.
FolderAnswer choose_folder(const std::string& title, const std::string& start, std::string* folder);
