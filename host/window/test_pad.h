// SPDX-License-Identifier: GPL-2.0-or-later
// Test seam: a pad that a test plays from outside the process. With
// KEST_TEST_PAD=FILE set, lines appended to FILE attach and detach an SDL
// virtual game controller and move its buttons and axes, so that the pad's
// whole way through SDL (its hot-plug, its controller events) is the one a
// real pad takes. Lines: `attach`, `detach`, `button NAME 0|1` and
// `axis NAME VALUE`, with SDL's names of the controller's buttons and axes
// (`a`, `dpright`, `leftx`...); one line is carried out each time the window
// takes in its events.
#pragma once

void test_pad_start();
// Carries out the next line appended to the file; before SDL pumps its events.
void test_pad_poll();
void test_pad_stop();
