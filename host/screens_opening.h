// SPDX-License-Identifier: GPL-2.0-or-later
// What start-up says and checks at the moment the screens would open, and at
// the end of a run that never reached them.
#pragma once
#include <span>
#include <string>

struct Frontend;

// There is no display and nothing that stands in for one: at the moment the
// screens would open, the program stops with status 2 and this line.
void before_screens_refuse(const std::string& line);
// At the first switch to the indexed mode: the refusal above, else the lines
// about the backups being off and about a missing drive C: (that one also
// alerted), and the start-up record is dropped.
void host_screens_opening();
// The end of the program: a failure (status not 0) that came before the
// screens is put in front of a person without a terminal through the
// frontend's alert, with the text the terminal got. Answers the status.
int host_finish(int status);
// The frontend whose alert puts a failure in front of the person; start-up
// names it, so that nothing here depends on how a frontend is picked. None:
// nothing is shown.
// Puts a line in front of the person through the frontend's alert.
void host_alert(const std::string& text);
// Asks the person without a terminal to pick a button through the same
// frontend: the index picked, or -1 when a terminal is attached (its user
// has the settings) or no box can be shown.
int host_ask(const std::string& text, std::span<const std::string> buttons);
void before_screens_alert_with(const Frontend* frontend);
void before_screens_reset();
