// SPDX-License-Identifier: GPL-2.0-or-later
// Whether the run ended because another one holds the game's folder.
#pragma once

bool host_game_folder_refused();
void host_game_folder_reset();
