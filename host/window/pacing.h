// SPDX-License-Identifier: GPL-2.0-or-later
// When the window shows a new frame: at most once per refresh of the monitor,
// and, while the installer works, less often when showing is slow, so that
// presenting never holds it up by more than a small share of its time.
#pragma once
#include <cstdint>

// While the installer works, showing may take at most one part in this many
// of the time between shows.
constexpr uint64_t SHOW_TIME_SHARE = 50;
// The cost of a show is the median of the last few: one slow show (a resize)
// does not slow the pace.
constexpr uint32_t SHOW_COST_SAMPLES = 5;

struct FramePacer {
    uint64_t refresh_us = 16667;
    uint64_t last_show_us = 0;
    bool shown_once = false;
    uint64_t costs_us[SHOW_COST_SAMPLES] = {};
    uint32_t costs_seen = 0;
};

// The typical time one show takes; 0 before any was measured.
uint64_t show_cost_us(const FramePacer& pacer);
// Time from one show to the next, while the installer works (busy) or not.
uint64_t show_interval_us(const FramePacer& pacer, bool busy);
// Microseconds until a changed frame may be shown; 0 when it may be now.
uint64_t us_until_show(const FramePacer& pacer, uint64_t now_us, bool busy);
// Notes a show that began at start_us and ended at end_us.
void record_show(FramePacer* pacer, uint64_t start_us, uint64_t end_us);
