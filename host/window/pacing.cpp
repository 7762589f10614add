// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/window/pacing.h"

#include <algorithm>

// Decides how long a changed frame must wait, from the costs record_show keeps in the pacer. The
// median cost sets the interval, and us_until_show counts it from the start of the last show.
uint64_t show_cost_us(const FramePacer& pacer) {
    const uint32_t count = std::min(pacer.costs_seen, SHOW_COST_SAMPLES);
    if (count == 0) return 0;
    uint64_t sorted[SHOW_COST_SAMPLES];
    std::copy(pacer.costs_us, pacer.costs_us + count, sorted);
    std::sort(sorted, sorted + count);
    return sorted[count / 2];
}

uint64_t show_interval_us(const FramePacer& pacer, bool busy) {
    if (!busy) return pacer.refresh_us;
    return std::max(pacer.refresh_us, show_cost_us(pacer) * SHOW_TIME_SHARE);
}

uint64_t us_until_show(const FramePacer& pacer, uint64_t now_us, bool busy) {
    if (!pacer.shown_once) return 0;
    const uint64_t due = pacer.last_show_us + show_interval_us(pacer, busy);
    return now_us >= due ? 0 : due - now_us;
}

void record_show(FramePacer* pacer, uint64_t start_us, uint64_t end_us) {
    // The first show also starts the renderer up: its time says nothing of the next.
    if (pacer->shown_once) {
        // The samples form a ring, so the oldest is overwritten. An end before the start counts as
        // 0 instead of wrapping to a huge cost.
        pacer->costs_us[pacer->costs_seen % SHOW_COST_SAMPLES] = end_us > start_us ? end_us - start_us : 0;
        ++pacer->costs_seen;
    }
    pacer->last_show_us = start_us;
    pacer->shown_once = true;
}
