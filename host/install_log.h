// SPDX-License-Identifier: GPL-2.0-or-later
// The install log: what a run said, kept for a person who started the
// installer from a menu and saw no terminal. In the records' directory
// ($XDG_STATE_HOME/kest-install/), install.log for the last run that reached
// the screens and install.log.1 to install.log.4 for those before it.
#pragma once
#include <string>

// After the run account's step calls: the report's text, the entry finished.
void install_log_step_begun();
void install_log_step_ended();
// The summary; the log is then closed.
void install_log_finish();
// The log's path once it is open, else empty.
const std::string& install_log_path();
void install_log_reset();
